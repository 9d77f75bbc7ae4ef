#pragma once

#include <optional>
#include <string>

// What the entry pane tells of an X.509 certificate value: its subject and
// issuer as RFC 2253 strings (UTF-8) and its validity as UTC times.
class CCertificateSummary {
public:
    // The summary of a DER certificate; none when the bytes are not one
    // certificate and nothing else.
    static std::optional<CCertificateSummary> Read(const std::string& der);

    // The pane's lines: "Subject: ...", "Issuer: ...", "Valid: ... to ...".
    std::string FormatSubject() const;
    std::string FormatIssuer() const;
    std::string FormatValidity() const;

    std::string m_strSubject;
    std::string m_strIssuer;
    // "YYYY-MM-DD hh:mm:ss UTC".
    std::string m_strNotBefore;
    std::string m_strNotAfter;
};
