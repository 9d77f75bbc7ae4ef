#pragma once

#include "support/TempDir.h"

#include <string>

// A temporary directory named by QUOR_CONFIG_DIR while the object lives.
class ScopedConfigDir {
public:
    void Write(const std::string& name, const std::string& content) const { TempDir::Write(Path(name), content); }
    std::string Path(const std::string& name) const { return m_dir / name; }
    // Number of files in the directory.
    std::size_t Count() const { return m_dir.Count(); }

private:
    // Declared in this order so that the variable is restored before the
    // directory goes.
    TempDir m_dir;
    ScopedEnv m_env {"QUOR_CONFIG_DIR", m_dir.Path().c_str()};
};
