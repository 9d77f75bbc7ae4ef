#pragma once

#include <string>

// How the session protects its connection: the settings "security" (the
// word as the settings file holds it) and "caFile". An unknown word is kept
// as it was read: the session then refuses to connect rather than guess,
// since it may have been meant to ask for TLS.
class CConnectionSecurity {
public:
    enum Mode { none, startTls, ldaps, unknown };

    // The settings file's word for a known mode ("none", "starttls",
    // "ldaps"); empty for unknown.
    static const char* Word(Mode mode);
    // The mode a word names, matched ignoring case; unknown for any other.
    static Mode ModeOf(const std::string& word);
    // A name or address that stays on this machine: localhost and the names
    // below .localhost, 127.0.0.0/8 and ::1. Nothing is looked up, so any
    // other name counts as another host.
    static bool IsLoopbackHost(const std::string& host);

    Mode GetMode() const { return ModeOf(m_strSecurity); }

    std::string m_strSecurity = Word(none);
    // The CA certificates that the server's certificate must chain to;
    // empty for the system's trusted certificates.
    std::string m_strCAFile;
};
