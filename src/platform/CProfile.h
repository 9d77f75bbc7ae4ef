#pragma once

#include <string>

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

private:
    std::string m_strPath;
};
