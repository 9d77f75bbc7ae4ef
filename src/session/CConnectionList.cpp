#include "session/CConnectionList.h"

#include "platform/TextLines.h"
#include "platform/UnicodeText.h"
#include "platform/Win1252.h"
#include "session/CServerAddress.h"
#include "session/CSessionSettings.h"

#include <utility>

namespace {

const char* const kConfiguration = CSessionSettings::kSection;
const char* const kCurrentKey = "current";
// No value holds a line break: a key that reads as this one is absent.
const char* const kAbsent = "\n";

std::string IndexKey(std::size_t index)
{
    return "connection" + std::to_string(index + 1);
}

// The sections are looked up in the file by the comparison of the directory
// character set, and the list may be read in either set: two names are the
// same when either comparison finds them so.
bool SameName(const std::string& a, const std::string& b)
{
    return CompareNoCaseUnicode(a, b) == 0 || CompareNoCaseWin1252(a, b) == 0;
}

}  // namespace

CConnectionList::CConnectionList(CProfile profile)
    : m_profile(std::move(profile))
{
    Load();
}

const std::vector<const char*>& CConnectionList::Keys()
{
    static const std::vector<const char*> keys = {"server",  "port", "keepConnection", "security",  "caFile",
                                                  "charset", "user", "sizeLimit",      "timeLimit", "initUFN"};
    return keys;
}

std::string CConnectionList::SectionOf(const std::string& name)
{
    return "Connection " + name;
}

std::string CConnectionList::NameProblem(const std::string& name)
{
    if (name.empty())
        return "a connection needs a name";
    if (!IsUtf8(name))
        return "a connection's name is to be UTF-8 text";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // The C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
        const bool bControl = byte < 0x20 || byte == 0x7F
                              || (byte == 0xC2 && i + 1 < name.size()
                                  && static_cast<unsigned char>(name[i + 1]) < 0xA0);
        if (bControl || byte == '[' || byte == ']')
            return "a connection's name can't hold \"[\", \"]\" or control characters";
        if ((byte & 0xC0) != 0x80)
            ++characters;
    }
    if (characters > kMaxNameLength)
        return "a connection's name has at most " + std::to_string(kMaxNameLength) + " characters";
    return std::string();
}

void CConnectionList::Load()
{
    m_names.clear();
    for (std::size_t i = 0;; ++i) {
        const std::string value = m_profile.GetProfileString(kSection, IndexKey(i), kAbsent);
        if (value == kAbsent)
            break;
        // A name written by hand that the program would refuse is left out.
        const std::string name = TrimBlanks(value);
        if (NameProblem(name).empty() && Find(name) < 0)
            m_names.push_back(name);
    }
    m_bStored = !m_names.empty();
    if (!m_bStored) {
        std::string name = kDefaultName;
        std::vector<CServerAddress> servers;
        std::string problem;
        if (CServerAddress::ParseList(CSessionSettings::Read(m_profile).m_strServer, 0, CConnectionSecurity::none,
                                      servers, problem)
            && NameProblem(servers.front().GetHost()).empty())
            name = servers.front().GetHost();
        m_names.push_back(name);
        m_nCurrent = 0;
        return;
    }
    const int current = Find(m_profile.GetProfileString(kSection, kCurrentKey, ""));
    m_nCurrent = current < 0 ? 0 : static_cast<std::size_t>(current);
}

int CConnectionList::Find(const std::string& name) const
{
    const std::string wanted = TrimBlanks(name);
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == wanted)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (SameName(m_names[i], wanted))
            return static_cast<int>(i);
    return -1;
}

std::string CConnectionList::SectionToRead(const std::string& name) const
{
    const int index = Find(name);
    if (index < 0 || static_cast<std::size_t>(index) == m_nCurrent)
        return kConfiguration;
    return SectionOf(m_names[static_cast<std::size_t>(index)]);
}

std::string CConnectionList::UnknownNameProblem(const std::string& name) const
{
    std::string names;
    for (const std::string& known : m_names)
        names += (names.empty() ? "" : ", ") + known;
    return "there is no connection named \"" + TrimBlanks(name) + "\"; the connections are: " + names;
}

bool CConnectionList::CheckNewName(const std::string& name, int except, std::string& trimmed,
                                   std::string& problem) const
{
    trimmed = TrimBlanks(name);
    problem = NameProblem(trimmed);
    if (!problem.empty())
        return false;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (static_cast<int>(i) != except && SameName(m_names[i], trimmed)) {
            problem = "there is a connection named \"" + m_names[i] + "\" already";
            return false;
        }
    }
    return true;
}

bool CConnectionList::Written(bool bWritten, std::string& problem) const
{
    if (!bWritten)
        problem = "can't write the settings file " + m_profile.GetPath();
    return bWritten;
}

bool CConnectionList::Store()
{
    if (m_bStored)
        return true;
    if (!CopyKeys(kConfiguration, SectionOf(GetCurrent())) || !WriteIndex())
        return false;
    m_bStored = true;
    return true;
}

bool CConnectionList::WriteIndex()
{
    bool bWritten = m_profile.WriteProfileString(kSection, kCurrentKey, GetCurrent());
    for (std::size_t i = 0; i < m_names.size(); ++i)
        bWritten = m_profile.WriteProfileString(kSection, IndexKey(i), m_names[i]) && bWritten;
    // The names that were after the last one go: reading stops at the first gap.
    for (std::size_t i = m_names.size(); m_profile.GetProfileString(kSection, IndexKey(i), kAbsent) != kAbsent; ++i)
        if (!m_profile.RemoveProfileKey(kSection, IndexKey(i)))
            return false;
    return bWritten;
}

bool CConnectionList::CopyKeys(const std::string& from, const std::string& to)
{
    bool bWritten = true;
    for (const char* key : Keys()) {
        const std::string value = m_profile.GetProfileString(from, key, kAbsent);
        bWritten = (value == kAbsent ? m_profile.RemoveProfileKey(to, key)
                                     : m_profile.WriteProfileString(to, key, value))
                   && bWritten;
    }
    return bWritten;
}

bool CConnectionList::Add(const std::string& name, std::string& problem)
{
    std::string trimmed;
    if (!CheckNewName(name, -1, trimmed, problem))
        return false;
    if (!Written(Store(), problem))
        return false;
    const CSessionSettings seed = CSessionSettings::Defaults();
    const std::string section = SectionOf(trimmed);
    // Stale keys of a section that was never in the list go.
    bool bWritten = m_profile.RemoveProfileSection(section);
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"server", seed.m_strServer},
                                     {"port", std::to_string(seed.m_nPort)},
                                     {"keepConnection", std::to_string(seed.m_bKeepConnection)},
                                     {"security", seed.m_security.m_strSecurity},
                                     {"caFile", seed.m_security.m_strCAFile},
                                     {"charset", CCharset::NameOf(seed.m_nCharset)},
                                     {"user", seed.m_strDefaultUser},
                                     {"sizeLimit", std::to_string(seed.m_nSizeLimit)},
                                     {"timeLimit", std::to_string(seed.m_nTimeLimit)},
                                     {"initUFN", seed.m_strInitUFN}})
        bWritten = bWritten && m_profile.WriteProfileString(section, key, value);
    m_names.push_back(trimmed);
    return Written(bWritten && WriteIndex(), problem);
}

bool CConnectionList::Copy(const std::string& from, const std::string& name, std::string& problem)
{
    if (Find(from) < 0) {
        problem = UnknownNameProblem(from);
        return false;
    }
    std::string trimmed;
    if (!CheckNewName(name, -1, trimmed, problem))
        return false;
    if (!Written(Store(), problem))
        return false;
    const std::string section = SectionOf(trimmed);
    const bool bWritten = m_profile.RemoveProfileSection(section) && CopyKeys(SectionToRead(from), section);
    m_names.push_back(trimmed);
    return Written(bWritten && WriteIndex(), problem);
}

bool CConnectionList::Rename(const std::string& from, const std::string& name, std::string& problem)
{
    const int index = Find(from);
    if (index < 0) {
        problem = UnknownNameProblem(from);
        return false;
    }
    std::string trimmed;
    if (!CheckNewName(name, index, trimmed, problem))
        return false;
    if (!Written(Store(), problem))
        return false;
    std::string& stored = m_names[static_cast<std::size_t>(index)];
    if (trimmed == stored)
        return true;
    // A section of the new name that was never in the list would be taken for it.
    const bool bFree = SameName(stored, trimmed) || m_profile.RemoveProfileSection(SectionOf(trimmed));
    const bool bRenamed = bFree && m_profile.RenameProfileSection(SectionOf(stored), SectionOf(trimmed));
    if (!bRenamed)
        return Written(false, problem);
    stored = trimmed;
    return Written(WriteIndex(), problem);
}

bool CConnectionList::Remove(const std::string& name, std::string& problem)
{
    const int index = Find(name);
    if (index < 0) {
        problem = UnknownNameProblem(name);
        return false;
    }
    if (m_names.size() == 1) {
        problem = "the last connection can't be deleted";
        return false;
    }
    if (!Written(Store(), problem))
        return false;
    const auto position = static_cast<std::size_t>(index);
    const std::string section = SectionOf(m_names[position]);
    if (position == m_nCurrent) {
        const std::size_t next = position == 0 ? 1 : 0;
        if (!Written(CopyKeys(SectionOf(m_names[next]), kConfiguration), problem))
            return false;
        m_nCurrent = next;
    }
    const std::string current = GetCurrent();
    m_names.erase(m_names.begin() + index);
    m_nCurrent = static_cast<std::size_t>(Find(current));
    return Written(m_profile.RemoveProfileSection(section) && WriteIndex(), problem);
}

bool CConnectionList::Switch(const std::string& name, std::string& problem)
{
    const int index = Find(name);
    if (index < 0) {
        problem = UnknownNameProblem(name);
        return false;
    }
    const auto chosen = static_cast<std::size_t>(index);
    if (chosen == m_nCurrent)
        return true;
    if (!Written(Store(), problem))
        return false;
    if (!Written(CopyKeys(kConfiguration, SectionOf(GetCurrent())), problem)
        || !Written(CopyKeys(SectionOf(m_names[chosen]), kConfiguration), problem))
        return false;
    m_nCurrent = chosen;
    return Written(WriteIndex(), problem);
}

bool CConnectionList::WriteKey(const std::string& name, const std::string& key, const std::string& value,
                               std::string& problem)
{
    const int index = Find(name);
    if (index < 0) {
        problem = UnknownNameProblem(name);
        return false;
    }
    if (!Written(Store(), problem))
        return false;
    const auto position = static_cast<std::size_t>(index);
    bool bWritten = m_profile.WriteProfileString(SectionOf(m_names[position]), key, value);
    if (position == m_nCurrent)
        bWritten = m_profile.WriteProfileString(kConfiguration, key, value) && bWritten;
    return Written(bWritten, problem);
}

bool CConnectionList::WriteCharset(const std::string& name, CCharset::Mode mode, std::string& problem)
{
    CSessionSettings settings;
    if (!CSessionSettings::Read(m_profile, name, settings, problem))
        return false;
    const CCharset::Mode previous = settings.m_nCharset;
    if (!WriteKey(name, "charset", CCharset::NameOf(mode), problem))
        return false;
    // The stored texts themselves, not default.cfg's, which stay as the site wrote them.
    const std::string section = SectionToRead(name);
    for (const char* key : {"initUFN", "user"}) {
        const std::string stored = m_profile.GetProfileString(section, key, "");
        if (!stored.empty()
            && !WriteKey(name, key, CCharset::ConvertDisplayText(stored, previous, mode), problem))
            return false;
    }
    return true;
}
