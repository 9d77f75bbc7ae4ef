#pragma once

#include <string>
#include <vector>

// Where the program's own files (attrib.cfg, layout.cfg, default.cfg, the
// editing files, help) are found: the directory QUOR_CONFIG_DIR names;
// otherwise the executable's directory when the file is there, then the
// data directory relative to it (../share/quor) when it is there, else the
// installed data directory compiled in.
class CConfigDir {
public:
    static std::string PathOf(const std::string& fileName);

    // Looks key up in default.cfg: comment and empty lines skipped, keys
    // compared ignoring case, the first matching line wins. False, with
    // value unchanged, when the file or the key is missing.
    static bool ReadDefaultConfig(const std::string& key, std::string& value);
    // The same scan over a file's text, for the caller that already has it.
    static bool ScanDefaultConfig(const std::string& text, const std::string& key, std::string& value);
    // The lines of one of the program's files; false when it cannot be read.
    static bool ReadLines(const std::string& fileName, std::vector<std::string>& lines);

    static std::string ExecutableDir();
};
