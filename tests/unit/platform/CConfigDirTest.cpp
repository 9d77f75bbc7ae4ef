/*
 * Checks how configuration files are found and read: one key is looked up in a text or in
 * default.cfg, and PathOf picks the directory for a file name. A directory named in
 * QUOR_CONFIG_DIR comes first, then the program's own, then the data folder of a moved tree, and
 * last QUOR_DATA_DIR. The PathOf tests write beside the running test program, so they need write
 * access there; the process id in the names keeps parallel runs apart.
 */
#include "platform/CConfigDir.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(CConfigDir, ScanFindsTheFirstMatchingKey)
{
    // The key must start the line and match in full, in either case. A blank or tab right after it
    // ends the key and leaves the value empty, so "server = ldap.example.org" is found with "".
    // With "=" directly after the key, only leading blanks are dropped: "  a b  " becomes "a b  ".
    const struct {
        const char* what;
        const char* text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"plain line", "server=ldap.example.org\n", "server", true, "ldap.example.org"},
        {"key in capitals", "SERVER=ldap.example.org\n", "server", true, "ldap.example.org"},
        {"asked in other case", "initufn=tekra,se\n", "initUFN", true, "tekra,se"},
        {"blanks around the equals sign", "server = ldap.example.org\n", "server", true, ""},
        {"tab before the equals sign", "server\t=x\n", "server", true, ""},
        {"key alone", "server\n", "server", true, ""},
        {"commented line first", "#server=old\nserver=new\n", "server", true, "new"},
        {"first match wins", "server=one\nServer=two\n", "server", true, "one"},
        {"blanks after the equals sign skipped, trailing kept", "server=  a b  \n", "server", true, "a b  "},
        {"last line without line end", "x=1\nserver=last", "server", true, "last"},
        {"equals signs in the value", "initUFN=cn=A,o=B\n", "initUFN", true, "cn=A,o=B"},
        {"empty value", "server=\n", "server", true, ""},
        {"empty lines skipped", "\n\nserver=x\n\n", "server", true, "x"},
        {"longer key", "serverName=x\n", "server", false, ""},
        {"shorter key", "serve=x\n", "server", false, ""},
        {"line beginning with a blank", " server=x\n", "server", false, ""},
        {"hash inside the line", "server#=x\n", "server", false, ""},
        {"only a comment", "#server=x", "server", false, ""},
        {"empty file", "", "server", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker tells a miss, which must leave the argument alone, from an empty value, which
        // must clear it.
        std::string value = "unchanged";
        EXPECT_EQ(CConfigDir::ScanDefaultConfig(c.text, c.key, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : "unchanged");
    }
}

TEST(CConfigDir, ReadDefaultConfigReadsTheFileAsText)
{
    TempDir dir;
    ScopedEnv config("QUOR_CONFIG_DIR", dir.Path().c_str());
    std::string value = "unchanged";
    // The folder is still empty here: a missing default.cfg is a plain false and must not touch
    // the value.
    EXPECT_FALSE(CConfigDir::ReadDefaultConfig("server", value));
    EXPECT_EQ(value, "unchanged");

    // The carriage returns must not end up in the values, and the last line counts although no
    // line end follows it.
    TempDir::Write(dir / "default.cfg", "# shipped defaults\r\nserver=ldap.example.org\r\ninitUFN=NONE");
    EXPECT_TRUE(CConfigDir::ReadDefaultConfig("server", value));
    EXPECT_EQ(value, "ldap.example.org");
    EXPECT_TRUE(CConfigDir::ReadDefaultConfig("INITUFN", value));
    EXPECT_EQ(value, "NONE");
    value = "unchanged";
    EXPECT_FALSE(CConfigDir::ReadDefaultConfig("user", value));
    EXPECT_EQ(value, "unchanged");
}

TEST(CConfigDir, PathOfPrefersTheNamedDirectoryThenTheProgramsOwn)
{
    const std::string exeDir = CConfigDir::ExecutableDir();
    ASSERT_FALSE(exeDir.empty());
    const auto program = std::filesystem::canonical("/proc/self/exe").filename();
    // Compares the files themselves rather than the spelling of their paths, so links on the way
    // do not matter.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(exeDir) / program, "/proc/self/exe"));

    const std::string name = "platform-test-" + std::to_string(::getpid()) + ".cfg";
    {
        TempDir dir;
        ScopedEnv config("QUOR_CONFIG_DIR", dir.Path().c_str());
        EXPECT_EQ(CConfigDir::PathOf(name), dir / name);
    }
    ScopedEnv config("QUOR_CONFIG_DIR", nullptr);
    // The file exists nowhere yet, and a path still comes back. Once it lies beside the program
    // the same call must find it, so an earlier answer may not be remembered.
    EXPECT_EQ(CConfigDir::PathOf(name), std::string(QUOR_DATA_DIR) + "/" + name);
    TempDir::Write(exeDir + "/" + name, "x");
    EXPECT_EQ(CConfigDir::PathOf(name), exeDir + "/" + name);
    std::filesystem::remove(exeDir + "/" + name);
}

TEST(CConfigDir, PathOfFindsAnInstalledTreeWhereverItWasMoved)
{
    // The program in <tree>/bin, its files in <tree>/share/quor.
    const std::filesystem::path exeDir = CConfigDir::ExecutableDir();
    // Resolves any ".." in the text, because the loop below climbs by cutting off the last path
    // component.
    const std::filesystem::path data = (exeDir / QUOR_DATA_DIR_FROM_BIN).lexically_normal();
    // The outermost directory that the test makes, and removes at the end.
    std::filesystem::path made;
    // Must run before the directories are created. If only /opt/q exists and data is
    // /opt/q/share/quor, made becomes first that path and then /opt/q/share. If data already
    // exists, made stays empty.
    for (std::filesystem::path dir = data; !std::filesystem::exists(dir); dir = dir.parent_path())
        made = dir;
    std::filesystem::create_directories(data);
    const std::string name = "installed-test-" + std::to_string(::getpid()) + ".cfg";
    ScopedEnv config("QUOR_CONFIG_DIR", nullptr);

    EXPECT_EQ(CConfigDir::PathOf(name), std::string(QUOR_DATA_DIR) + "/" + name) << "no file anywhere";
    TempDir::Write(data / name, "x");
    EXPECT_EQ(CConfigDir::PathOf(name), (data / name).string()) << "only in the tree's share/quor";
    TempDir::Write(exeDir / name, "x");
    EXPECT_EQ(CConfigDir::PathOf(name), (exeDir / name).string()) << "beside the program as well";
    std::filesystem::remove(exeDir / name);
    {
        TempDir dir;
        ScopedEnv named("QUOR_CONFIG_DIR", dir.Path().c_str());
        EXPECT_EQ(CConfigDir::PathOf(name), dir / name) << "the named directory wins, even without the file";
    }
    // A directory of that name is no file.
    std::filesystem::remove(data / name);
    std::filesystem::create_directory(data / name);
    EXPECT_EQ(CConfigDir::PathOf(name), std::string(QUOR_DATA_DIR) + "/" + name) << "a directory";
    std::filesystem::remove(data / name);

    // A data folder that was there before the test is kept; only a tree that the test made is
    // removed whole.
    if (!made.empty())
        std::filesystem::remove_all(made);
}

} // namespace
