#pragma once

#include "model/CAttribType.h"
#include "model/CSmallArray.h"
#include "platform/CObject.h"

#include <atomic>
#include <cstdint>
#include <string>

// One relative distinguished name: parallel arrays of types and values (directory text,
// values as written, quotes included) and whether the type was guessed.
//
// The names of a document's entries repeat their parents' RDNs, so names
// share them through CRDNPtr; a copy of an RDN is a new, unshared one.
class CRDN final : public CObject {
public:
    CRDN() = default;
    CRDN(const CRDN& other);
    CRDN& operator=(const CRDN& other);

    static const char* ClassName() { return "CRDN"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override;

    CSmallArray<CAttribType> m_types;
    std::int16_t m_bGuessed = 0;

private:
    friend class CRDNPtr;

    // Kept by CRDNPtr: whether the process's table of shared RDNs holds
    // this one, and how many pointers hold it. They sit in the room after
    // m_bGuessed.
    std::atomic<bool> m_bInterned = false;
    std::atomic<std::uint32_t> m_nRefs = 0;

public:
    CSmallArray<std::string> m_values;
};
