/*
 * Locates the program's data files and reads lines or single settings from them. ReadLines and
 * ReadDefaultConfig both get their path from PathOf, which tries the environment, then places
 * relative to the executable, then the built-in directory. ScanDefaultConfig searches text already
 * in memory and touches no file. Nothing is cached, so each read locates and loads its file anew.
 */
#include "platform/CConfigDir.h"

#include "platform/CAtomicFile.h"
#include "platform/StringCompare.h"
#include "platform/TextLines.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory of that name
// does not.
bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string CConfigDir::ExecutableDir()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return "";
        // readlink neither ends the text with a null nor reports a cut, so a result that fills the
        // buffer may be incomplete: 4096 bytes lead to another try with 8192.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<std::size_t>(n));
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos)
                return "";
            // For "/prog" the slash is at 0, and cutting there would leave an empty string, which
            // means failure to PathOf.
            return slash == 0 ? "/" : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string CConfigDir::PathOf(const std::string& fileName)
{
    const char* configDir = std::getenv("QUOR_CONFIG_DIR");
    // An empty variable counts as unset. A set one wins without a look at whether the file exists,
    // so a missing file shows only when it is read.
    if (configDir && *configDir)
        return std::string(configDir) + "/" + fileName;
    const std::string exeDir = ExecutableDir();
    if (!exeDir.empty()) {
        // The build tree, then an installed tree wherever it was moved.
        const std::string besideProgram = exeDir + "/" + fileName;
        if (IsFile(besideProgram))
            return besideProgram;
        const std::string installed =
            (std::filesystem::path(exeDir) / QUOR_DATA_DIR_FROM_BIN / fileName).lexically_normal().string();
        if (IsFile(installed))
            return installed;
    }
    return std::string(QUOR_DATA_DIR) + "/" + fileName;
}

bool CConfigDir::ReadDefaultConfig(const std::string& key, std::string& value)
{
    std::string text;
    if (!CAtomicFile::ReadFile(PathOf("default.cfg"), text))
        return false;
    return ScanDefaultConfig(text, key, value);
}

bool CConfigDir::ReadLines(const std::string& fileName, std::vector<std::string>& lines)
{
    std::string text;
    if (!CAtomicFile::ReadFile(PathOf(fileName), text))
        return false;
    lines = SplitLines(text);
    return true;
}

bool CConfigDir::ScanDefaultConfig(const std::string& text, const std::string& key, std::string& value)
{
    for (const std::string& line : SplitLines(text)) {
        // "#" starts a comment only as the first character; further on it belongs to the key or
        // value.
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t keyEnd = 0;
        while (keyEnd < line.size() && line[keyEnd] != '=' && !IsBlank(line[keyEnd]))
            ++keyEnd;
        if (CompareNoCase(line.substr(0, keyEnd), key) != 0)
            continue;
        // With "size= 10" the key ends at 4 and the value is "10"; blanks after the value stay. A
        // line holding just "size" is found too, with an empty value.
        if (keyEnd < line.size() && line[keyEnd] == '=') {
            std::size_t valueStart = keyEnd + 1;
            while (valueStart < line.size() && IsBlank(line[valueStart]))
                ++valueStart;
            value = line.substr(valueStart);
        } else {
            value.clear();
        }
        // The first matching line decides; later ones with the same key are not looked at.
        return true;
    }
    return false;
}
