#pragma once

#include "platform/CCharset.h"
#include "session/CConnectionSecurity.h"
#include "session/CLdapSession.h"

#include <cstdint>
#include <string>

class CProfile;

// The directory settings of the settings file's "Configuration" section, as
// the window and the batch mode start with them. The keys that a site may
// preset (server, initUFN, charset, security, caFile) fall back to
// default.cfg when the settings file leaves them empty.
//
// "Configuration" holds the current connection's keys (see CConnectionList);
// a connection by name has them in a section of its own, and the other keys
// are the same for every connection.
class CSessionSettings {
public:
    static constexpr const char* kSection = "Configuration";

    // Every key of the section, each with its default when absent.
    static CSessionSettings Read(const CProfile& profile);
    // The same with the connection keys of the named connection; false,
    // with the reason (naming the connections there are), when no
    // connection has the name.
    static bool Read(const CProfile& profile, const std::string& connection, CSessionSettings& settings,
                     std::string& problem);
    // The built-in defaults with default.cfg's site settings over them, as
    // a settings file without the keys gives them.
    static CSessionSettings Defaults();
    // The "charset" key alone, UTF-8 when neither the settings nor
    // default.cfg name a known set; read before the document is made, since
    // the document reads its attribute labels in the directory's set.
    static CCharset::Mode ReadCharset(const CProfile& profile);

    std::string m_strServer;
    std::uint16_t m_nPort = 0;
    std::uint16_t m_nSizeLimit = 500;
    std::uint16_t m_nTimeLimit = 60;
    std::int16_t m_bUseApprox = 1;
    std::int16_t m_bKeepConnection = 1;
    // The bind name offered first ("user").
    std::string m_strDefaultUser;
    // "security" and "caFile".
    CConnectionSecurity m_security;
    int m_nMaxIncoming = CLdapSession::kDefaultMaxIncoming;
    // Entries per page when the server pages ("pageSize"; 0 never pages).
    int m_nPageSize = CLdapSession::kDefaultPageSize;
    // "followReferrals" (1), "referralCredentials" (0), "manageDsaIT" (0).
    CLdapSession::SReferralOptions m_referrals;
    // Seconds each step of opening a connection may take ("connectTimeout").
    int m_nConnectTimeout = CLdapSession::kDefaultConnectTimeout;
    std::string m_strInitUFN;
    // What a read asks for beside the attribute list (see
    // CLdapSession::SetReadAll): "showAllAttributes" (0), every user
    // attribute, and "showOperational" (0), the operational ones.
    bool m_bShowAllAttributes = false;
    bool m_bShowOperational = false;
    CCharset::Mode m_nCharset = CCharset::utf8;

private:
    // The connection keys from connectionSection, the others from "Configuration".
    static CSessionSettings ReadSections(const CProfile& profile, const std::string& connectionSection);
    static CCharset::Mode ReadCharset(const CProfile& profile, const std::string& section);
    // A key of the section, else default.cfg's line for it.
    static std::string ReadSiteSetting(const CProfile& profile, const std::string& section, const char* key);
};
