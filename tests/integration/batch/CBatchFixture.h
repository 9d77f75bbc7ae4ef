#pragma once

#include "CQuorProcess.h"
#include "support/CSampleDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// A scratch folder with a settings file and a copy of the shipped
// configuration files (no default.cfg), which every run names with
// --settings and --config-dir, so that neither the user's settings nor the
// environment's count.
class CBatchFixture : public ::testing::Test {
protected:
    CBatchFixture()
    {
        std::filesystem::create_directory(ConfigDir());
        for (const auto& file : std::filesystem::directory_iterator(QUOR_SOURCE_DIR "/data"))
            if (file.is_regular_file())
                std::filesystem::copy_file(file.path(), ConfigDir() + "/" + file.path().filename().string());
    }

    std::string ConfigDir() const { return m_dir / "config"; }
    std::string SettingsPath() const { return m_dir / "QUOR.INI"; }

    // The Configuration section: the server at host and port, then extra lines.
    void WriteSettings(const std::string& host, int port, const std::string& extra = std::string()) const
    {
        TempDir::Write(SettingsPath(),
                       "[Configuration]\nserver=" + host + "\nport=" + std::to_string(port) + "\n" + extra);
    }
    void UseSample(const std::string& extra = std::string()) const
    {
        const CSampleDirectory& dir = CSampleDirectory::Shared();
        WriteSettings(dir.Host(), dir.Port(), extra);
    }

    std::vector<std::string> Arguments(const std::vector<std::string>& args) const
    {
        std::vector<std::string> all{"--config-dir", ConfigDir(), "--settings", SettingsPath()};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    CQuorProcess::SResult Run(const std::vector<std::string>& args) const
    {
        return CQuorProcess::Run(Arguments(args), m_dir.Path());
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir m_dir;
};
