/*
 * Checks reading and writing of a settings file made of sections and "key=value" lines, using real
 * files in a temporary folder. A typical test writes raw text, points a profile object at it,
 * makes its calls and compares the whole file byte by byte, so an unwanted change to any other
 * line shows too. Lookups ignore letter case, and where a section or key occurs more than once the
 * first one is read. The last test covers where the file is looked for when no path is given.
 */
#include "platform/CProfile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Google Test builds this anew for each test, so every test starts with a folder of its own. The
// settings file is not there until a test or a profile write makes it.
class CProfileTest : public ::testing::Test {
protected:
    TempDir m_dir;
    // Built from m_dir, which therefore has to be declared before it.
    std::string m_path = m_dir / "QUOR.INI";
};

// Holds the odd cases the tests rely on: blanks around "=", a key given twice, a commented key, a
// number with text behind it, an empty value, and a second section whose name differs only in
// case. The replace test below spells the text out again, so a change here has to be made there as
// well.
const char* const kSample =
    "; settings of Quor\n"
    "[Configuration]\n"
    "server = ldap.example.org \n"
    "initUFN=keldorn,tekra,vsk,se\n"
    "Port=389\n"
    ";timeLimit=5\n"
    "sizeLimit=  -12abc\n"
    "timeLimit=abc\n"
    "useApprox=\n"
    "path=C:\\quor\\bin\n"
    "quoted=\"a b\"\n"
    "server=second\n"
    "\n"
    "[Window size]\n"
    "Rect=10 20 300 400\n"
    "[configuration]\n"
    "user=ignored\n";

// Blanks around the key and the value are dropped, but quotes and backslashes stay. A key with
// nothing after its "=" exists, so it gives "" and not the default; a key behind ";" does not
// exist.
TEST_F(CProfileTest, ReadsStringsAsTheyStandAfterTheEqualsSign)
{
    TempDir::Write(m_path, kSample);
    CProfile profile(m_path);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Configuration", "server", "ldap.example.org"},
        {"CONFIGURATION", "SERVER", "ldap.example.org"},
        {"Configuration", "initUFN", "keldorn,tekra,vsk,se"},
        {"Configuration", "path", "C:\\quor\\bin"},
        {"Configuration", "quoted", "\"a b\""},
        {"Configuration", "useApprox", ""},
        {"Configuration", "user", "default"},       // only the first section of a name counts
        {"Configuration", "Rect", "default"},
        {"window size", "rect", "10 20 300 400"},
        {"Missing", "server", "default"},
        {"Configuration", ";timeLimit", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(profile.GetProfileString(c.section, c.key, "default"), c.expected);
    }
}

// A sign and digits are read up to the first other character, so "  -12abc" gives -12. Text with
// no number in front gives 0, while an empty value counts like a missing key and gives the default
// 7.
TEST_F(CProfileTest, ReadsTheLeadingDecimalNumber)
{
    TempDir::Write(m_path, kSample);
    CProfile profile(m_path);
    EXPECT_EQ(profile.GetProfileInt("Configuration", "port", 7), 389);
    EXPECT_EQ(profile.GetProfileInt("Configuration", "sizeLimit", 7), -12);
    EXPECT_EQ(profile.GetProfileInt("Configuration", "timeLimit", 7), 0);
    EXPECT_EQ(profile.GetProfileInt("Configuration", "useApprox", 7), 7);
    EXPECT_EQ(profile.GetProfileInt("Configuration", "missing", 7), 7);

    // Numbers out of range stop at the limits of int instead of wrapping. The lowest one is
    // written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"+42", 42}, {"-0", 0}, {"0012", 12}, {"-", 0}, {"1 2", 1},
        {"2147483647", 2147483647}, {"99999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The file changes underneath the same profile object, so each read has to see the present
        // content and not a copy kept from an earlier round.
        TempDir::Write(m_path, std::string("[S]\nk=") + c.text + "\n");
        EXPECT_EQ(profile.GetProfileInt("S", "k", 7), c.expected);
    }
}

TEST_F(CProfileTest, MissingFileGivesDefaults)
{
    // Not even the folder exists; reading treats that as having no settings, not as an error.
    CProfile profile(m_dir / "none/QUOR.INI");
    EXPECT_EQ(profile.GetProfileString("Configuration", "server", ""), "");
    EXPECT_EQ(profile.GetProfileInt("Configuration", "sizeLimit", 500), 500);
}

TEST_F(CProfileTest, WritesCreateTheFileAndItsDirectory)
{
    // Two folder levels are missing, and the first write has to make both. A later section is set
    // off from the one before by an empty line.
    const std::string path = m_dir / "a/b/QUOR.INI";
    CProfile profile(path);
    ASSERT_TRUE(profile.WriteProfileString("Configuration", "server", "ldap.example.org"));
    ASSERT_TRUE(profile.WriteProfileInt("Configuration", "port", 389));
    ASSERT_TRUE(profile.WriteProfileInt("Window size", "max", -1));
    EXPECT_EQ(TempDir::Read(path),
              "[Configuration]\n"
              "server=ldap.example.org\n"
              "port=389\n"
              "\n"
              "[Window size]\n"
              "max=-1\n");
    EXPECT_EQ(profile.GetProfileInt("window SIZE", "MAX", 0), -1);
}

// Only the first matching line changes: "server=second" stays, and the replaced line keeps the
// key's spelling from the file but loses the blanks around "=". A new key goes behind the last
// line of its section, ahead of the empty line that ends it. A new section goes to the end of the
// file.
TEST_F(CProfileTest, WritesReplaceInPlaceAndKeepEverythingElse)
{
    TempDir::Write(m_path, kSample);
    CProfile profile(m_path);
    ASSERT_TRUE(profile.WriteProfileString("CONFIGURATION", "SERVER", "new.example.org"));
    ASSERT_TRUE(profile.WriteProfileString("Configuration", "user", "cn=Admin, o=Tekra, c=SE"));
    ASSERT_TRUE(profile.WriteProfileString("Window size", "tool", "1"));
    ASSERT_TRUE(profile.WriteProfileString("Applications", "mail", "mutt %s"));
    EXPECT_EQ(TempDir::Read(m_path),
              "; settings of Quor\n"
              "[Configuration]\n"
              "server=new.example.org\n"
              "initUFN=keldorn,tekra,vsk,se\n"
              "Port=389\n"
              ";timeLimit=5\n"
              "sizeLimit=  -12abc\n"
              "timeLimit=abc\n"
              "useApprox=\n"
              "path=C:\\quor\\bin\n"
              "quoted=\"a b\"\n"
              "server=second\n"
              "user=cn=Admin, o=Tekra, c=SE\n"
              "\n"
              "[Window size]\n"
              "Rect=10 20 300 400\n"
              "tool=1\n"
              "[configuration]\n"
              "user=ignored\n"
              "\n"
              "[Applications]\n"
              "mail=mutt %s\n");
    // The value contains "=" itself, so a line has to be cut at its first "=" only.
    EXPECT_EQ(profile.GetProfileString("Configuration", "user", ""), "cn=Admin, o=Tekra, c=SE");
}

// The carriage return must not show up as part of the value "a", and the rewritten line has to get
// it back, or the file would end up with mixed line ends.
TEST_F(CProfileTest, KeepsCarriageReturnLineEnds)
{
    TempDir::Write(m_path, "[Configuration]\r\nserver=a\r\nport=1\r\n");
    CProfile profile(m_path);
    EXPECT_EQ(profile.GetProfileString("Configuration", "server", ""), "a");
    ASSERT_TRUE(profile.WriteProfileInt("Configuration", "port", 2));
    EXPECT_EQ(TempDir::Read(m_path), "[Configuration]\r\nserver=a\r\nport=2\r\n");
}

// Each text refused here would be read back as something else: a line end in a value starts new
// lines, even a new section, "a=b" as a key would come back as key "a", and a "]" would end the
// section name early. The refusal has to come before anything is written, so the file is compared
// at the end.
TEST_F(CProfileTest, RefusesTextThatWouldBreakTheLineStructure)
{
    TempDir::Write(m_path, "[Configuration]\nserver=a\n");
    CProfile profile(m_path);
    EXPECT_FALSE(profile.WriteProfileString("Configuration", "server", "b\n[Evil]\nx=1"));
    EXPECT_FALSE(profile.WriteProfileString("Configuration", "server", "b\rc"));
    EXPECT_FALSE(profile.WriteProfileString("Configuration", "a=b", "c"));
    EXPECT_FALSE(profile.WriteProfileString("Configuration", "", "c"));
    EXPECT_FALSE(profile.WriteProfileString("Config]uration", "k", "c"));
    EXPECT_EQ(TempDir::Read(m_path), "[Configuration]\nserver=a\n");
}

// Two ways for a write to fail: a folder has the name of the file, or a plain file stands where a
// folder is needed.
TEST_F(CProfileTest, AFailedWriteLeavesTheFile)
{
    ASSERT_EQ(::mkdir((m_dir / "QUOR.INI").c_str(), 0755), 0);
    CProfile directory(m_dir / "QUOR.INI");
    EXPECT_FALSE(directory.WriteProfileString("S", "k", "v"));

    TempDir::Write(m_dir / "file", "x");
    CProfile underFile(m_dir / "file/QUOR.INI");
    EXPECT_FALSE(underFile.WriteProfileString("S", "k", "v"));
    EXPECT_EQ(TempDir::Read(m_dir / "file"), "x");
    // The folder and the file made above; a third entry would be a temporary file left behind by a
    // failed write.
    EXPECT_EQ(m_dir.Count(), 2u);
}

// A key is removed only from the first section of that name, so "port=3" in the later one stays,
// yet both "port=1" and "PORT=2" go. A section is removed wherever its name occurs, together with
// its comments; if only the first went, "server=stale" would be read next.
TEST_F(CProfileTest, RemovesAKeyAndEverySectionOfANameLeavingTheRest)
{
    const char* const text =
        "; settings\n"
        "[Configuration]\n"
        "server=a\n"
        "; the port\n"
        "port=1\n"
        "PORT=2\n"
        "\n"
        "[Connection Work]\n"
        "; written by hand\n"
        "server=w\n"
        "\n"
        "[Window size]\n"
        "Rect=1 2 3 4\n"
        "[connection work]\n"
        "server=stale\n"
        "[Configuration]\n"
        "port=3\n";
    TempDir::Write(m_path, text);
    CProfile profile(m_path);
    // Every line of the key in the section that is read goes: none shows through.
    ASSERT_TRUE(profile.RemoveProfileKey("configuration", "Port"));
    EXPECT_EQ(profile.GetProfileInt("Configuration", "port", 7), 7);
    // Nothing to remove changes nothing.
    ASSERT_TRUE(profile.RemoveProfileKey("Configuration", "user"));
    ASSERT_TRUE(profile.RemoveProfileKey("Missing", "server"));
    ASSERT_TRUE(profile.RemoveProfileSection("Connection WORK"));
    ASSERT_TRUE(profile.RemoveProfileSection("Missing"));
    EXPECT_EQ(TempDir::Read(m_path),
              "; settings\n"
              "[Configuration]\n"
              "server=a\n"
              "; the port\n"
              "\n"
              "[Window size]\n"
              "Rect=1 2 3 4\n"
              "[Configuration]\n"
              "port=3\n");
    EXPECT_EQ(profile.GetProfileString("Connection Work", "server", "gone"), "gone");
}

// Only the header line changes; the lines below it and their line ends stay. Names are compared
// without regard to case, so "connection HOME" is taken.
TEST_F(CProfileTest, RenamesASectionInPlaceAndRefusesANameThatIsTaken)
{
    TempDir::Write(m_path, "[Connection Work]\r\nserver=w\r\n[Connection Home]\r\nserver=h\r\n[Other]\r\n");
    CProfile profile(m_path);
    EXPECT_FALSE(profile.RenameProfileSection("Connection Work", "connection HOME"));
    EXPECT_FALSE(profile.RenameProfileSection("Connection Work", "Bad]name"));
    ASSERT_TRUE(profile.RenameProfileSection("connection work", "Connection Office"));
    // A change of letter case alone is a rename of its own.
    ASSERT_TRUE(profile.RenameProfileSection("Connection Home", "Connection HOME"));
    // A new name that is taken is refused even if there is no section to rename. With a free name
    // the call succeeds and writes nothing: the text below has no "[Fresh]".
    EXPECT_FALSE(profile.RenameProfileSection("Missing", "Other"));
    ASSERT_TRUE(profile.RenameProfileSection("Missing", "Fresh"));
    EXPECT_EQ(TempDir::Read(m_path),
              "[Connection Office]\r\nserver=w\r\n[Connection HOME]\r\nserver=h\r\n[Other]\r\n");
}

// QUOR_INI names the file itself and wins over the rest; next comes the folder in XDG_CONFIG_HOME,
// then ".config" below HOME.
TEST(CProfilePath, FollowsTheEnvironment)
{
    {
        ScopedEnv ini("QUOR_INI", "/tmp/x/my.ini");
        EXPECT_EQ(CProfile::DefaultPath(), "/tmp/x/my.ini");
        EXPECT_EQ(CProfile().GetPath(), "/tmp/x/my.ini");
    }
    ScopedEnv ini("QUOR_INI", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/home/u/cfg");
        EXPECT_EQ(CProfile::DefaultPath(), "/home/u/cfg/quor/QUOR.INI");
    }
    ScopedEnv home("HOME", "/home/u");
    // The cast gives the list one element type, as a bare nullptr beside string literals would not
    // compile. An unset, empty or relative folder falls back to HOME; a relative one would make
    // the file depend on the current folder.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv unset("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(CProfile::DefaultPath(), "/home/u/.config/quor/QUOR.INI");
    }
}

} // namespace
