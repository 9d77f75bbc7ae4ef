#pragma once

#include "model/CRDN.h"

#include <memory>

// A counted pointer to an RDN that several names may hold. A held RDN is
// not changed in place while another pointer holds it or the process's
// table of shared RDNs lists it: Mutable gives this pointer its own copy
// first. Share looks the RDN up in the table by its exact content and
// takes the listed equal one, or lists this one.
class CRDNPtr {
public:
    explicit CRDNPtr(std::unique_ptr<CRDN> rdn);
    CRDNPtr(const CRDNPtr& other);
    CRDNPtr(CRDNPtr&& other) noexcept : m_pRDN(other.m_pRDN) { other.m_pRDN = nullptr; }
    CRDNPtr& operator=(const CRDNPtr& other);
    CRDNPtr& operator=(CRDNPtr&& other) noexcept;
    ~CRDNPtr() { Release(); }

    const CRDN& operator*() const { return *m_pRDN; }
    const CRDN* operator->() const { return m_pRDN; }
    // The RDN for changing: this pointer's own, unlisted one.
    CRDN& Mutable();
    void Share();

private:
    void Release();
    // Counts one more holder of a listed RDN, unless its count already
    // reached zero and it is being destroyed.
    static bool AddRefUnlessDying(CRDN& rdn);

    CRDN* m_pRDN;
};
