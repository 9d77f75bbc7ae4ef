#pragma once

#include "platform/CCharset.h"
#include "platform/CProfile.h"

#include <cstddef>
#include <string>
#include <vector>

// The named connections of the settings file. Each has a section of its own,
// "[Connection NAME]", with the connection keys (Keys()); the section
// "[Connections]" names them in their order ("connection1=", ...) and the
// current one ("current="). The "Configuration" section goes on holding the
// current connection's keys beside every other key, as older versions read
// and write it, and is what the current connection is read from. Switching
// stores the current connection's keys into its own section and copies the
// chosen one's into "Configuration".
//
// A settings file without the list has one connection: "Configuration",
// named after its first server's host ("Default" without a server). The list
// is written the first time it changes, or a key of the connection is.
//
// Names are UTF-8 whatever the directory character set (the other texts of
// a section are in the set of its connection): trimmed, 1 to 64 characters,
// no control characters and no "[" or "]", and unique with letter case
// ignored. The reasons for a refusal are lower case without a full stop, to
// be used in a sentence.
class CConnectionList {
public:
    static constexpr const char* kSection = "Connections";
    static constexpr std::size_t kMaxNameLength = 64;
    static constexpr const char* kDefaultName = "Default";

    explicit CConnectionList(CProfile profile);

    // The keys each connection has of its own, in the order they are written.
    static const std::vector<const char*>& Keys();
    // The section of a connection's keys: "Connection NAME".
    static std::string SectionOf(const std::string& name);
    // What is wrong with a name (trimmed already) as a connection's name,
    // other than being taken; empty when nothing is.
    static std::string NameProblem(const std::string& name);

    const std::vector<std::string>& GetNames() const { return m_names; }
    const std::string& GetCurrent() const { return m_names[m_nCurrent]; }
    // The file holds the list ("[Connections]"); false before the upgrade.
    bool IsStored() const { return m_bStored; }
    // The index of the name (trimmed, letter case ignored), or -1.
    int Find(const std::string& name) const;
    // Where the connection's keys are read: "Configuration" for the current
    // one, else its own section.
    std::string SectionToRead(const std::string& name) const;
    // "there is no connection named ...; the connections are: ..."
    std::string UnknownNameProblem(const std::string& name) const;

    // A new connection with default.cfg's keys and the built-in defaults,
    // at the end of the list.
    bool Add(const std::string& name, std::string& problem);
    // A new connection with the keys of the connection from.
    bool Copy(const std::string& from, const std::string& name, std::string& problem);
    bool Rename(const std::string& from, const std::string& name, std::string& problem);
    // The last connection stays; the current one gone, the first left is current.
    bool Remove(const std::string& name, std::string& problem);
    bool Switch(const std::string& name, std::string& problem);
    // A connection key of the connection: for the current one in
    // "Configuration" and its section, for another in its section.
    bool WriteKey(const std::string& name, const std::string& key, const std::string& value,
                  std::string& problem);
    // The connection's character set, with the texts stored in the set it
    // had (the bind name, the initial UFN) converted to the new one.
    bool WriteCharset(const std::string& name, CCharset::Mode mode, std::string& problem);

private:
    void Load();
    // The name taken (trimmed) and free, but for the connection at except.
    bool CheckNewName(const std::string& name, int except, std::string& trimmed, std::string& problem) const;
    // Writes the list of the upgrade, so that its connection keeps its name.
    bool Store();
    bool WriteIndex();
    // Every connection key as the section from has it, removed where it has none.
    bool CopyKeys(const std::string& from, const std::string& to);
    bool Written(bool bWritten, std::string& problem) const;

    CProfile m_profile;
    std::vector<std::string> m_names;
    std::size_t m_nCurrent = 0;
    bool m_bStored = false;
};
