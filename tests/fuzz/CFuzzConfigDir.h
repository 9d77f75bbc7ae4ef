#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The directory that QUOR_CONFIG_DIR names for the whole run: a fresh one
// where a target writes the configuration files its input becomes, or the
// shipped files of the source tree.
class CFuzzConfigDir {
public:
    // A fresh, empty directory, removed at exit; in memory where the system
    // offers it, since the settings file is synced at every write.
    CFuzzConfigDir()
    {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "quor-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        ::setenv("QUOR_CONFIG_DIR", m_path.c_str(), 1);
    }
    ~CFuzzConfigDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    CFuzzConfigDir(const CFuzzConfigDir&) = delete;
    CFuzzConfigDir& operator=(const CFuzzConfigDir&) = delete;

    // The shipped attrib.cfg and layout.cfg, as the program reads them.
    static void UseShippedFiles() { ::setenv("QUOR_CONFIG_DIR", QUOR_SOURCE_DIR "/data", 1); }

    const std::string& Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::string m_path;
};
