#pragma once

#include "CSampleDirectory.h"
#include "TempDir.h"

#include <memory>
#include <string>

// The sample directory spread over two slapd servers, as a directory is
// delegated in practice: A holds the sample except the subtree of
// ou=Tekra,o=VSK,c=SE, which it names by a referral object (objectClass
// referral, ref: B's URL); B holds that subtree (with c=SE and o=VSK,c=SE
// above it, so that its names are the same). With bLdaps, B also speaks
// TLS and the referral names B's LDAPS port (ldaps://); B's CAFile() then
// checks its certificate.
//
// Both servers bind the sample's identity (sample/sample.conf) as their
// rootdn, so that a user bound on A may be bound on B too.
class CDelegatedDirectory {
public:
    static constexpr const char* kDelegated = "ou=Tekra,o=VSK,c=SE";

    explicit CDelegatedDirectory(bool bLdaps = false);

    // Both servers started.
    bool IsRunning() const;
    std::string ErrorText() const;

    CSampleDirectory& A() { return *m_pA; }
    CSampleDirectory& B() { return *m_pB; }
    // The URL of the referral object, as A sends it.
    const std::string& ReferralUrl() const { return m_strReferral; }

private:
    TempDir m_data;
    std::unique_ptr<CSampleDirectory> m_pB;
    std::unique_ptr<CSampleDirectory> m_pA;
    std::string m_strReferral;
};
