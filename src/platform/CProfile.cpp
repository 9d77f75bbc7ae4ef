/*
 * Reads and edits a settings file of "[Section]" headers and "key=value" lines. Nothing is cached:
 * a getter reads the file anew and searches it with Find, and a change reads all lines, edits them
 * in memory and has WriteLines replace the whole file at once. Lines an edit does not concern,
 * comments included, are thus carried over. Section and key names compare without regard to case.
 * Changes that find nothing to remove or rename succeed without writing.
 */
#include "platform/CProfile.h"

#include "platform/CAtomicFile.h"
#include "platform/StringCompare.h"
#include "platform/TextLines.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string EnvValue(const char* name)
{
    // An unset variable and an empty one look the same to the callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The name of a "[Section]" line, or false when the line is none.
bool SectionOf(const std::string& line, std::string& name)
{
    const std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] != '[')
        return false;
    const std::size_t close = trimmed.find(']');
    // The second argument is a length: in "[Ab]" the bracket is at 3, which leaves 2 characters.
    // Without a closing bracket the rest of the line is the name, and text behind the bracket is
    // ignored.
    name = TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// The key and value of a "key=value" line; comments and other lines have none.
bool KeyOf(const std::string& line, std::string& key, std::string& value)
{
    const std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == ';')
        return false;
    // The first "=" divides the line, so a value may contain more of them: "a = b=c" gives the key
    // "a" and the value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return false;
    key = TrimBlanks(trimmed.substr(0, equals));
    value = TrimBlanks(trimmed.substr(equals + 1));
    return true;
}

// What Find learned about a place in the file. The line numbers count from 0, mean something only
// when the matching flag is set, and go stale once lines are inserted or erased.
struct Position {
    bool sectionFound = false;
    // The section's header line, its last key line, and the key's own line.
    std::size_t sectionLine = 0;
    std::size_t lastKeyLine = 0;
    bool keyFound = false;
    std::size_t keyLine = 0;
    // The key as the file spells it, which may differ in case from the one asked for.
    std::string keyName;
    std::string value;
};

// The first section of the name and, in it, the first line of the key.
Position Find(const std::vector<std::string>& lines, const std::string& section,
              const std::string& key)
{
    Position pos;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name, value;
        if (SectionOf(lines[i], name)) {
            // The next header ends the search, even one that repeats the name, so later sections
            // of that name are not looked at.
            if (inSection)
                break;
            if (CompareNoCase(name, section) == 0) {
                inSection = true;
                pos.sectionFound = true;
                // Starting at the header gives a section without keys an insertion point too.
                pos.sectionLine = pos.lastKeyLine = i;
            }
        } else if (inSection && KeyOf(lines[i], name, value)) {
            // This moves on after the key is found as well, so it ends at the section's last key
            // line.
            pos.lastKeyLine = i;
            if (!pos.keyFound && CompareNoCase(name, key) == 0) {
                pos.keyFound = true;
                pos.keyLine = i;
                pos.keyName = name;
                pos.value = value;
            }
        }
    }
    return pos;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool MakeDirectories(const std::string& dir)
{
    // A file directly under the root leaves an empty directory part, with nothing to create.
    if (dir.empty())
        return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Parents come first: for "/a/b/c" the calls go down to "/a", then each level is made on the
    // way back.
    const std::size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash)))
        return false;
    // EEXIST covers a directory that another process made after the stat above.
    return ::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace

CProfile::CProfile()
    : m_strPath(DefaultPath())
{
}

CProfile::CProfile(std::string path)
    : m_strPath(std::move(path))
{
}

std::string CProfile::DefaultPath()
{
    // A path named here is taken whole, without the subdirectory and file name added below.
    const std::string named = EnvValue("QUOR_INI");
    if (!named.empty())
        return named;
    std::string base = EnvValue("XDG_CONFIG_HOME");
    // Relative values are to be ignored.
    if (base.empty() || base[0] != '/') {
        // The user database is asked only when HOME is unset or empty.
        std::string home = EnvValue("HOME");
        if (home.empty()) {
            if (const passwd* pw = ::getpwuid(::getuid()))
                home = pw->pw_dir ? pw->pw_dir : "";
        }
        base = home + "/.config";
    }
    return base + "/quor/QUOR.INI";
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) const
{
    std::string text;
    if (!CAtomicFile::ReadFile(m_strPath, text))
        return defaultValue;
    const Position pos = Find(SplitLines(text), section, key);
    // A key present with an empty value returns "", not the default.
    return pos.keyFound ? pos.value : defaultValue;
}

int CProfile::GetProfileInt(const std::string& section, const std::string& key,
                            int defaultValue) const
{
    const std::string text = GetProfileString(section, key, "");
    // A missing key and an empty value both give the default.
    if (text.empty())
        return defaultValue;
    // Reads an optional sign and then digits up to the first other character: "12abc" gives 12,
    // and "abc" gives 0, not the default.
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    long long number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        // Capping after each digit keeps a long row of digits from overflowing. The cap is one
        // above INT_MAX so that "-2147483648" still comes out as INT_MIN, while "3000000000" is
        // capped at 2147483648 and then lowered to INT_MAX below.
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        number = -number;
    if (number > INT_MAX)
        number = INT_MAX;
    return static_cast<int>(number);
}

bool CProfile::ReadLines(std::vector<std::string>& lines, std::string& eol) const
{
    std::string text;
    struct stat st {};
    // A file that is not there counts as empty, so the first write can create it. One that exists
    // but cannot be read is a failure; otherwise the write that follows would replace its content
    // with the new lines alone.
    if (::stat(m_strPath.c_str(), &st) == 0 && !CAtomicFile::ReadFile(m_strPath, text))
        return false;
    lines = SplitLines(text);
    // New lines end as the file's lines do.
    eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    return true;
}

bool CProfile::WriteLines(const std::vector<std::string>& lines, const std::string& eol) const
{
    std::string out;
    for (const auto& line : lines)
        out += line + eol;
    // The directory has to exist before the write, which puts its temporary file there too.
    const std::size_t slash = m_strPath.rfind('/');
    if (slash != std::string::npos && !MakeDirectories(m_strPath.substr(0, slash)))
        return false;
    return CAtomicFile::WriteFile(m_strPath, out);
}

// Refuses names that would not read back as written: "]" would cut the section name short, "="
// would move the border between key and value, a leading "[" or ";" would make a header or a
// comment, and outer blanks are trimmed when read.
bool CProfile::WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value)
{
    // A line break would end the line early and start a line of its own.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)
        || section.find(']') != std::string::npos || key.find('=') != std::string::npos
        || TrimBlanks(key).empty() || TrimBlanks(key) != key || key[0] == '[' || key[0] == ';')
        return false;
    std::vector<std::string> lines;
    std::string eol;
    if (!ReadLines(lines, eol))
        return false;
    const Position pos = Find(lines, section, key);
    if (pos.keyFound) {
        lines[pos.keyLine] = pos.keyName + "=" + value;
    } else if (pos.sectionFound) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos.lastKeyLine + 1), key + "=" + value);
    } else {
        // One blank line sets the new section off, unless the file is empty or ends with one
        // already.
        if (!lines.empty() && !TrimBlanks(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    }
    return WriteLines(lines, eol);
}

bool CProfile::RemoveProfileKey(const std::string& section, const std::string& key)
{
    std::vector<std::string> lines;
    std::string eol;
    if (!ReadLines(lines, eol))
        return false;
    bool bRemoved = false;
    // Erasing shifts the lines below, so the search starts afresh each time. This also removes
    // repeated lines of the key, within the first section of that name.
    for (Position pos = Find(lines, section, key); pos.keyFound; pos = Find(lines, section, key)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pos.keyLine));
        bRemoved = true;
    }
    return !bRemoved || WriteLines(lines, eol);
}

bool CProfile::RemoveProfileSection(const std::string& section)
{
    std::vector<std::string> lines;
    std::string eol;
    if (!ReadLines(lines, eol))
        return false;
    std::vector<std::string> kept;
    bool bInSection = false, bRemoved = false;
    for (const std::string& line : lines) {
        // A header switches the state for the lines up to the next one, so comments and blank
        // lines go with their section. Every section of the name is dropped; lines ahead of the
        // first header stay.
        if (std::string name; SectionOf(line, name))
            bInSection = CompareNoCase(name, section) == 0;
        if (bInSection)
            bRemoved = true;
        else
            kept.push_back(line);
    }
    return !bRemoved || WriteLines(kept, eol);
}

bool CProfile::RenameProfileSection(const std::string& section, const std::string& newName)
{
    if (HasLineBreak(newName) || newName.find(']') != std::string::npos || TrimBlanks(newName) != newName
        || newName.empty())
        return false;
    std::vector<std::string> lines;
    std::string eol;
    if (!ReadLines(lines, eol))
        return false;
    const bool bSameName = CompareNoCase(section, newName) == 0;
    bool bRenamed = false;
    for (std::string& line : lines) {
        std::string name;
        if (!SectionOf(line, name))
            continue;
        if (CompareNoCase(name, section) == 0) {
            // The whole header line is rewritten, including anything behind the bracket. Repeated
            // sections of the old name are renamed too.
            line = "[" + newName + "]";
            bRenamed = true;
        } else if (!bSameName && CompareNoCase(name, newName) == 0) {
            // Another section already has the new name. Headers changed so far exist only in
            // memory, so the file stays as it was.
            return false;
        }
    }
    return !bRenamed || WriteLines(lines, eol);
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    // GetProfileInt reads this decimal text back to the same number, INT_MIN included.
    return WriteProfileString(section, key, std::to_string(value));
}
