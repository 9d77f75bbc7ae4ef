/*
 * Fills a CSessionSettings from a profile, with a default for what is absent or out of range. The
 * public Read functions and Defaults end in ReadSections, which takes the connection's own keys
 * from the section it is given and the shared keys from kSection. Site keys go through
 * ReadSiteSetting, which turns to default.cfg when the profile has no value.
 */
#include "session/CSessionSettings.h"

#include "platform/CConfigDir.h"
#include "platform/CProfile.h"
#include "session/CConnectionList.h"

std::string CSessionSettings::ReadSiteSetting(const CProfile& profile, const std::string& section, const char* key)
{
    std::string value = profile.GetProfileString(section, key, "");
    // A key that is present but empty counts as absent, so emptying a setting brings the site's
    // value back.
    if (value.empty())
        CConfigDir::ReadDefaultConfig(key, value);
    return value;
}

CCharset::Mode CSessionSettings::ReadCharset(const CProfile& profile, const std::string& section)
{
    // UTF-8 is set beforehand because it has to stand when the name is missing or unknown; the
    // result of ModeOfName is not looked at.
    CCharset::Mode mode = CCharset::utf8;
    CCharset::ModeOfName(ReadSiteSetting(profile, section, "charset"), mode);
    return mode;
}

CCharset::Mode CSessionSettings::ReadCharset(const CProfile& profile)
{
    return ReadCharset(profile, kSection);
}

CSessionSettings CSessionSettings::Read(const CProfile& profile)
{
    // The current connection's keys lie in kSection itself, so here both groups of keys come from
    // one section.
    return ReadSections(profile, kSection);
}

bool CSessionSettings::Read(const CProfile& profile, const std::string& connection, CSessionSettings& settings,
                            std::string& problem)
{
    const CConnectionList list(profile);
    // The name is checked before anything is read, so settings stays untouched when this returns
    // false.
    if (list.Find(connection) < 0) {
        problem = list.UnknownNameProblem(connection);
        return false;
    }
    settings = ReadSections(profile, list.SectionToRead(connection));
    return true;
}

CSessionSettings CSessionSettings::Defaults()
{
    // A settings file that holds nothing.
    return Read(CProfile(std::string()));
}

CSessionSettings CSessionSettings::ReadSections(const CProfile& profile, const std::string& own)
{
    CSessionSettings settings;
    settings.m_nCharset = ReadCharset(profile, own);
    settings.m_strServer = ReadSiteSetting(profile, own, "server");
    settings.m_strInitUFN = ReadSiteSetting(profile, own, "initUFN");
    // 0 means that no port is set; CServerAddress then takes the protocol's.
    settings.m_nPort = static_cast<std::uint16_t>(profile.GetProfileInt(own, "port", 0));
    // Older versions wrote the limits from 32768 on as negative numbers;
    // read as 16-bit unsigned, they are the values typed.
    settings.m_nSizeLimit = static_cast<std::uint16_t>(profile.GetProfileInt(own, "sizeLimit", 500));
    // A stored -25536 becomes 65536 - 25536 = 40000 through the cast.
    settings.m_nTimeLimit = static_cast<std::uint16_t>(profile.GetProfileInt(own, "timeLimit", 60));
    // Read from kSection and not from own: this choice holds for every connection, unlike the keys
    // around it.
    settings.m_bUseApprox = static_cast<std::int16_t>(profile.GetProfileInt(kSection, "useApprox", 1));
    settings.m_bKeepConnection = static_cast<std::int16_t>(profile.GetProfileInt(own, "keepConnection", 1));
    settings.m_strDefaultUser = profile.GetProfileString(own, "user", "");

    // An unknown security word is kept: the session then refuses to connect.
    settings.m_security.m_strSecurity = ReadSiteSetting(profile, own, "security");
    // An empty word is replaced by the word for none, so that a missing setting is not taken for
    // an unknown one.
    if (settings.m_security.m_strSecurity.empty())
        settings.m_security.m_strSecurity = CConnectionSecurity::Word(CConnectionSecurity::none);
    settings.m_security.m_strCAFile = ReadSiteSetting(profile, own, "caFile");
    // A bound that is not a positive number would refuse every answer.
    const int maxIncoming = profile.GetProfileInt(kSection, "maxIncoming", CLdapSession::kDefaultMaxIncoming);
    // Here 0 falls back to the default as well, unlike the page size below, where 0 has a meaning
    // and is kept.
    settings.m_nMaxIncoming = maxIncoming > 0 ? maxIncoming : CLdapSession::kDefaultMaxIncoming;
    // A negative page size means nothing; 0 never pages.
    const int pageSize = profile.GetProfileInt(kSection, "pageSize", CLdapSession::kDefaultPageSize);
    settings.m_nPageSize = pageSize >= 0 ? pageSize : CLdapSession::kDefaultPageSize;
    // A nonzero number of either sign turns a switch on; the third argument is the value when the
    // key is absent.
    settings.m_referrals.bFollow = profile.GetProfileInt(kSection, "followReferrals", 1) != 0;
    settings.m_referrals.bSendCredentials = profile.GetProfileInt(kSection, "referralCredentials", 0) != 0;
    settings.m_referrals.bManageDsaIT = profile.GetProfileInt(kSection, "manageDsaIT", 0) != 0;
    settings.m_bShowAllAttributes = profile.GetProfileInt(kSection, "showAllAttributes", 0) != 0;
    settings.m_bShowOperational = profile.GetProfileInt(kSection, "showOperational", 0) != 0;
    // No time at all would give every server up at once.
    const int connectTimeout =
        profile.GetProfileInt(kSection, "connectTimeout", CLdapSession::kDefaultConnectTimeout);
    settings.m_nConnectTimeout = connectTimeout > 0 ? connectTimeout : CLdapSession::kDefaultConnectTimeout;
    return settings;
}
