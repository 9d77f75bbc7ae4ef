#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A temporary directory named by QUOR_CONFIG_DIR while the object lives.
class ScopedConfigDir {
public:
    ScopedConfigDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quor-doc-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        if (const char* old = std::getenv("QUOR_CONFIG_DIR"))
            m_old = old;
        ::setenv("QUOR_CONFIG_DIR", m_path.c_str(), 1);
    }
    ~ScopedConfigDir()
    {
        if (m_old)
            ::setenv("QUOR_CONFIG_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("QUOR_CONFIG_DIR");
        std::error_code error;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_path, error);
    }
    ScopedConfigDir(const ScopedConfigDir&) = delete;
    ScopedConfigDir& operator=(const ScopedConfigDir&) = delete;

    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Dir() const { return m_path; }

private:
    std::string m_path;
    std::optional<std::string> m_old;
};
