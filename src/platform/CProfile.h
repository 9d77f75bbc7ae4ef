#pragma once

#include <string>
#include <vector>

// The per-user settings file (QUOR.INI) with Windows profile semantics:
// "[Section]" and "key=value" lines, names matched ignoring case, values
// taken as they stand after "=" with surrounding blanks trimmed, integers as
// decimal text. A write replaces the key's line in place or adds it to its
// section; every other line, comments included, is kept.
class CProfile {
public:
    // The file QUOR_INI names, else $XDG_CONFIG_HOME/quor/QUOR.INI
    // (~/.config/quor/QUOR.INI when XDG_CONFIG_HOME is unset).
    CProfile();
    explicit CProfile(std::string path);

    static std::string DefaultPath();
    const std::string& GetPath() const { return m_strPath; }

    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const;
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    // Create the file and its directory when needed; false when it cannot be written.
    bool WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    // Every line of the key in the section (the first section of the name,
    // the one that is read), so that no later line of it shows through.
    // True when the key is gone, also when it was never there.
    bool RemoveProfileKey(const std::string& section, const std::string& key);
    // Every section of the name, with its keys and comments; true when none
    // is left.
    bool RemoveProfileSection(const std::string& section);
    // Every section of the name takes the new one, its lines kept in place;
    // false when another section has the new name already (a change of
    // letter case alone is a rename).
    bool RenameProfileSection(const std::string& section, const std::string& newName);

private:
    // The file's lines; false when it exists and cannot be read.
    bool ReadLines(std::vector<std::string>& lines, std::string& eol) const;
    bool WriteLines(const std::vector<std::string>& lines, const std::string& eol) const;

    std::string m_strPath;
};
