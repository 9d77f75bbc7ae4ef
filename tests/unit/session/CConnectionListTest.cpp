/*
 * Checks how the list of named connections is kept in the settings file. The tests write an INI
 * text to a temporary path, run a CConnectionList on it and then look at the result from two
 * sides: what the list answers, and what the file holds. Three places in the file must agree:
 * "[Connections]" with the order and the current name, one "[Connection <name>]" section per
 * connection, and "[Configuration]", which holds the keys of the current connection. Many tests go
 * on with the file that their earlier steps left, so the order of the steps within a test matters.
 */
#include "session/CConnectionList.h"

#include "session/CSessionSettings.h"
#include "support/TempDir.h"
#include "unit/doc/ScopedConfigDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A settings file as the version before the connections wrote it.
const char* const kPreviousVersion =
    "[Configuration]\n"
    "server=ldap.example.org backup.example.org:3389\n"
    "port=389\n"
    "keepConnection=0\n"
    "security=startTLS\n"
    "caFile=/etc/ssl/example-ca.pem\n"
    "charset=UTF-8\n"
    "user=cn=Admin, o=Example, c=SE\n"
    "sizeLimit=40000\n"
    "timeLimit=30\n"
    "initUFN=example,se\n"
    "useApprox=0\n"
    "pageSize=200\n"
    "followReferrals=0\n"
    "\n"
    "; placed by the window\n"
    "[Window size]\n"
    "Rect=10 20 800 600\n"
    "tool=1\n"
    "\n"
    "[Recent File List]\n"
    "File1=/home/u/people.qor\n";

class CConnectionListTest : public ::testing::Test {
protected:
    // Makes a new CProfile from the path on each call, so a check doesn't lean on the profile
    // object that was handed to the list under test.
    CProfile Profile() const { return CProfile(m_path); }
    std::string Ini(const std::string& section, const std::string& key) const
    {
        // The default makes a key that isn't there differ from one with an empty value: a new
        // connection has "caFile" as "", while a key that was dropped gives "<absent>".
        return Profile().GetProfileString(section, key, "<absent>");
    }
    void WriteIni(const std::string& text) const { TempDir::Write(m_path, text); }
    // The raw text shows what a lookup by key can't: the order of the lines, comments, the letter
    // case of a heading, and whether a section's heading is still there.
    std::string File() const { return TempDir::Read(m_path); }
    // Two stored connections: Work (current, UTF-8) and Home (T.61).
    void WriteTwoConnections() const
    {
        // The tests lean on the gaps here. Home has no "user" and no "initUFN", so a switch to it
        // must remove Work's. Neither section has "timeLimit" or "keepConnection", and "useApprox"
        // stands in Configuration alone.
        WriteIni("[Configuration]\n"
                 "server=work.example.org\nport=389\ncharset=UTF-8\nuser=cn=W\ninitUFN=work\nuseApprox=0\n"
                 "[Connections]\ncurrent=Work\nconnection1=Work\nconnection2=Home\n"
                 "[Connection Work]\n"
                 "server=work.example.org\nport=389\ncharset=UTF-8\nuser=cn=W\ninitUFN=work\n"
                 "[Connection Home]\n"
                 "server=home.example.org\nport=1389\ncharset=T.61\nsizeLimit=7\n");
    }

    // Tests write a "default.cfg" here to play the site's settings; where they write none, the
    // built-in defaults apply.
    ScopedConfigDir m_config;
    TempDir m_dir;
    // Must stay declared after m_dir: members are initialized in the order of their declaration,
    // and this path is built from that directory.
    std::string m_path = m_dir / "QUOR.INI";
};

// Compares field by field with EXPECT, so one run reports all the fields that differ. A field
// added to CSessionSettings is not compared until it gets a line here.
void ExpectSameSettings(const CSessionSettings& a, const CSessionSettings& b)
{
    EXPECT_EQ(a.m_strServer, b.m_strServer);
    EXPECT_EQ(a.m_nPort, b.m_nPort);
    EXPECT_EQ(a.m_bKeepConnection, b.m_bKeepConnection);
    EXPECT_EQ(a.m_security.m_strSecurity, b.m_security.m_strSecurity);
    EXPECT_EQ(a.m_security.m_strCAFile, b.m_security.m_strCAFile);
    EXPECT_EQ(a.m_nCharset, b.m_nCharset);
    EXPECT_EQ(a.m_strDefaultUser, b.m_strDefaultUser);
    EXPECT_EQ(a.m_nSizeLimit, b.m_nSizeLimit);
    EXPECT_EQ(a.m_nTimeLimit, b.m_nTimeLimit);
    EXPECT_EQ(a.m_strInitUFN, b.m_strInitUFN);
    EXPECT_EQ(a.m_bUseApprox, b.m_bUseApprox);
    EXPECT_EQ(a.m_nPageSize, b.m_nPageSize);
    EXPECT_EQ(a.m_referrals.bFollow, b.m_referrals.bFollow);
}

// ------------------------------------------------------------ upgrade

TEST_F(CConnectionListTest, UpgradeMakesTheConfigurationTheFirstConnectionAndKeepsEveryOldLine)
{
    WriteIni(kPreviousVersion);
    // Taken before a list exists, this is the yardstick for the later reads: by name before the
    // upgrade, from Configuration after it, and by name after it.
    const CSessionSettings before = CSessionSettings::Read(Profile());
    CConnectionList list(Profile());
    EXPECT_FALSE(list.IsStored());
    EXPECT_THAT(list.GetNames(), ElementsAre("ldap.example.org"));
    EXPECT_EQ(list.GetCurrent(), "ldap.example.org");
    // Reading is no upgrade: the file stays as it was.
    EXPECT_EQ(File(), kPreviousVersion);

    // The name can be looked up before any list is stored, and in another letter case than the
    // host has in the file.
    CSessionSettings named;
    std::string problem;
    ASSERT_TRUE(CSessionSettings::Read(Profile(), "LDAP.example.org", named, problem)) << problem;
    ExpectSameSettings(named, before);

    // The first change writes the list; every old line is still there, in order.
    ASSERT_TRUE(list.Add("Home", problem)) << problem;
    // The old text must be the exact beginning of the new file, so the upgrade may add sections
    // after it but may not reorder, reformat or drop a line, the comment and the blank lines
    // included.
    const std::string file = File();
    EXPECT_EQ(file.substr(0, std::string(kPreviousVersion).size()), kPreviousVersion);
    ExpectSameSettings(CSessionSettings::Read(Profile()), before);
    // A key that Configuration lacks must be absent from the new section too: both sides then give
    // "<absent>" and compare equal.
    for (const char* key : CConnectionList::Keys())
        EXPECT_EQ(Ini("Connection ldap.example.org", key), Ini("Configuration", key)) << key;
    // The keys that are the same for every connection stay in Configuration alone.
    EXPECT_EQ(Ini("Connection ldap.example.org", "useApprox"), "<absent>");
    EXPECT_EQ(Ini("Connections", "current"), "ldap.example.org");

    // A second list built from the file shows that the upgrade was written and doesn't live on in
    // the first object alone.
    CConnectionList reread(Profile());
    EXPECT_TRUE(reread.IsStored());
    EXPECT_THAT(reread.GetNames(), ElementsAre("ldap.example.org", "Home"));
    ASSERT_TRUE(CSessionSettings::Read(Profile(), "ldap.example.org", named, problem)) << problem;
    ExpectSameSettings(named, before);
}

TEST_F(CConnectionListTest, TheUpgradedConnectionIsNamedAfterItsFirstServersHost)
{
    // A null defaultCfg means that no site file is written. In the first row the port and the
    // second server are dropped; in the second the scheme, port and brackets go, and a name with
    // brackets would be refused by Add.
    const struct {
        const char* ini;
        const char* defaultCfg;
        const char* name;
    } cases[] = {
        {"[Configuration]\nserver=ldap.example.org:1389 other\n", nullptr, "ldap.example.org"},
        {"[Configuration]\nserver=ldaps://[2001:db8::5]:636/\n", nullptr, "2001:db8::5"},
        {"[Configuration]\nport=389\n", nullptr, "Default"},
        {"", nullptr, "Default"},
        // A server list that is none gives no host.
        {"[Configuration]\nserver=host:port\n", nullptr, "Default"},
        // The site's server, when the settings name none.
        {"[Configuration]\nserver=\n", "server=site.example.org\n", "site.example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        if (c.defaultCfg)
            m_config.Write("default.cfg", c.defaultCfg);
        EXPECT_THAT(CConnectionList(Profile()).GetNames(), ElementsAre(c.name));
        // Removed so that a later row can't pick up this row's site server. For rows that wrote no
        // such file the call fails, and its result is ignored.
        std::remove(m_config.Path("default.cfg").c_str());
    }
}

// ------------------------------------------------------------ add, copy, rename, delete

TEST_F(CConnectionListTest, NamesThatCantNameAConnectionAreRefusedWithTheReason)
{
    WriteTwoConnections();
    const std::string before = File();
    // The longest name allowed; with one more letter, in the table below, it has 65 characters and
    // is refused.
    const std::string longest(CConnectionList::kMaxNameLength, 'x');
    // The same reason is expected from Add, Copy and Rename. The bytes C2 85 are the control
    // character U+0085 in UTF-8, FF and FE can't occur in UTF-8 at all, and " HOME " clashes
    // because blanks at the ends don't count.
    const struct {
        std::string name;
        const char* reason;
    } refused[] = {
        {"", "needs a name"},
        {" \t ", "needs a name"},
        {longest + "y", "at most 64 characters"},
        {"Lab [new]", "\"[\", \"]\" or control"},
        {"a]", "\"[\", \"]\" or control"},
        {"tab\there", "control"},
        {"del\x7f", "control"},
        {"next line \xC2\x85", "control"},
        {"\xff\xfe", "UTF-8"},
        {"work", "named \"Work\" already"},
        {" HOME ", "named \"Home\" already"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        CConnectionList list(Profile());
        std::string problem;
        EXPECT_FALSE(list.Add(c.name, problem));
        EXPECT_THAT(problem, HasSubstr(c.reason));
        // Emptied before the next call, or the reason left by the call before would satisfy the
        // check.
        problem.clear();
        EXPECT_FALSE(list.Copy("Work", c.name, problem));
        EXPECT_THAT(problem, HasSubstr(c.reason));
        // Renaming Home to "HOME" changes the letter case alone, which is allowed, so this row is
        // left out for Rename. "work" stays in, since that name belongs to another connection.
        if (c.name != " HOME ") {
            problem.clear();
            EXPECT_FALSE(list.Rename("Home", c.name, problem));
            EXPECT_THAT(problem, HasSubstr(c.reason));
        }
        // Three refused calls must leave the file the same to the byte, so a name has to be judged
        // before anything is written.
        EXPECT_EQ(File(), before);
    }

    // Names that differ only in letter case, by either character set's rules:
    // in T.61 mode the settings file tells sections apart by Windows-1252
    // rules, which take the bytes of "Ê" and "Ú" for the same letter.
    const struct {
        const char* existing;
        const char* added;
    } clashes[] = {{"Åsa", "åSA"}, {"Straße", "STRASSE"}, {"Ê", "Ú"}};
    // "Straße" meets "STRASSE" only where ß is folded to "ss". "Ê" is C3 8A and "Ú" is C3 9A in
    // UTF-8; read as Windows-1252, 8A and 9A are "Š" and "š", one letter in two cases.
    for (const auto& c : clashes) {
        SCOPED_TRACE(c.added);
        // Each row starts from the two stored connections again, as the name added by the row
        // before would otherwise stay in the list.
        WriteTwoConnections();
        CConnectionList list(Profile());
        std::string problem;
        ASSERT_TRUE(list.Add(c.existing, problem)) << problem;
        EXPECT_FALSE(list.Add(c.added, problem));
        EXPECT_THAT(problem, HasSubstr("already"));
    }

    // What a name may be.
    const std::string longestAccented = [] {
        // 64 times "é" is 128 bytes, so this name passes only if the limit counts characters and
        // not bytes.
        std::string text;
        for (std::size_t i = 0; i < CConnectionList::kMaxNameLength; ++i)
            text += "\xC3\xA9";
        return text;
    }();
    // The last name has "=", ";" and "#", which mean something in INI files. It must survive both
    // as the value of a "connectionN" key and inside a section heading.
    for (const std::string& name : {longest, longestAccented, std::string("Lab (new), 2nd=floor; #3")}) {
        SCOPED_TRACE(name);
        WriteTwoConnections();
        CConnectionList list(Profile());
        std::string problem;
        EXPECT_TRUE(list.Add(name, problem)) << problem;
        EXPECT_EQ(CConnectionList(Profile()).GetNames().back(), name);
    }
}

TEST_F(CConnectionListTest, AddSeedsANewConnectionWithTheSiteSettingsAndTheDefaults)
{
    WriteTwoConnections();
    // The site gives three keys, server, charset and initUFN; the other seeded values checked
    // below are the defaults.
    m_config.Write("default.cfg", "# the site\nserver=site.example.org\ncharset=T.61\ninitUFN=site,se\n");
    CConnectionList list(Profile());
    std::string problem;
    // The blanks around the name are dropped before it is stored, so both the list and the section
    // heading have "Lab".
    ASSERT_TRUE(list.Add("  Lab  ", problem)) << problem;
    EXPECT_THAT(list.GetNames(), ElementsAre("Work", "Home", "Lab"));
    // Adding a connection doesn't switch to it.
    EXPECT_EQ(list.GetCurrent(), "Work");
    const struct {
        const char* key;
        const char* value;
    } seeded[] = {
        {"server", "site.example.org"}, {"port", "0"}, {"keepConnection", "1"}, {"security", "none"},
        {"caFile", ""}, {"charset", "T.61"}, {"user", ""}, {"sizeLimit", "500"}, {"timeLimit", "60"},
        {"initUFN", "site,se"},
    };
    // Defaults are written out rather than left to be assumed: "caFile" and "user" must be there
    // with an empty value, not be absent.
    for (const auto& c : seeded)
        EXPECT_EQ(Ini("Connection Lab", c.key), c.value) << c.key;
    EXPECT_EQ(Ini("Connections", "connection3"), "Lab");
    // The current connection is as it was.
    EXPECT_EQ(Ini("Configuration", "server"), "work.example.org");
}

TEST_F(CConnectionListTest, CopyRenameAndDeleteKeepTheKeysAndLeaveNoStaleSection)
{
    WriteTwoConnections();
    CConnectionList list(Profile());
    std::string problem;

    // A copy of the current connection is of what Configuration holds.
    ASSERT_TRUE(Profile().WriteProfileString("Configuration", "timeLimit", "9"));
    // The 9 was written to Configuration and isn't in Work's own section, so finding it in the
    // copy shows where the keys came from.
    ASSERT_TRUE(list.Copy("work", "Work 2", problem)) << problem;
    EXPECT_EQ(Ini("Connection Work 2", "server"), "work.example.org");
    EXPECT_EQ(Ini("Connection Work 2", "timeLimit"), "9");
    // A key that the source lacks stays absent in the copy; it isn't filled in with a default, as
    // Add does.
    EXPECT_EQ(Ini("Connection Work 2", "keepConnection"), "<absent>");
    // Home is not current, so its copy comes from its own section.
    ASSERT_TRUE(list.Copy("Home", "Home 2", problem)) << problem;
    EXPECT_EQ(Ini("Connection Home 2", "sizeLimit"), "7");

    // Rename: the keys go with the name; a change of letter case is a rename.
    ASSERT_TRUE(list.Rename("Home 2", "Cottage", problem)) << problem;
    EXPECT_EQ(Ini("Connection Cottage", "server"), "home.example.org");
    EXPECT_EQ(File().find("[Connection Home 2]"), std::string::npos);
    ASSERT_TRUE(list.Rename("cottage", "COTTAGE", problem)) << problem;
    // Sections are found without regard to letter case, as the next check does with "Cottage", so
    // only the raw text can show that the heading itself was rewritten.
    EXPECT_NE(File().find("[Connection COTTAGE]"), std::string::npos);
    EXPECT_EQ(Ini("Connection Cottage", "port"), "1389");
    // Renaming the current one keeps it current.
    ASSERT_TRUE(list.Rename("Work", "Office", problem)) << problem;
    EXPECT_EQ(list.GetCurrent(), "Office");
    EXPECT_EQ(Ini("Connections", "current"), "Office");
    // A renamed connection keeps its place, while copies were put at the end: "Home 2" was fourth,
    // and so is "COTTAGE".
    EXPECT_THAT(CConnectionList(Profile()).GetNames(), ElementsAre("Office", "Home", "Work 2", "COTTAGE"));

    // Delete: the section goes and the names after it move up.
    ASSERT_TRUE(list.Remove("Home", problem)) << problem;
    EXPECT_EQ(File().find("[Connection Home]"), std::string::npos);
    // Four names became three, so the last number must go. A gap left at connection2 would be
    // worse, since a list ends at its first gap when it is read.
    EXPECT_EQ(Ini("Connections", "connection4"), "<absent>");
    EXPECT_THAT(CConnectionList(Profile()).GetNames(), ElementsAre("Office", "Work 2", "COTTAGE"));
    // Deleting the current one makes the first left current, with its keys.
    ASSERT_TRUE(list.Remove("Office", problem)) << problem;
    EXPECT_EQ(list.GetCurrent(), "Work 2");
    // Configuration now has the keys of "Work 2", with the 9 that its copy took over. "useApprox"
    // is no connection key, so the change of connection doesn't touch it.
    EXPECT_EQ(Ini("Configuration", "timeLimit"), "9");
    EXPECT_EQ(Ini("Configuration", "keepConnection"), "<absent>");
    EXPECT_EQ(Ini("Configuration", "useApprox"), "0");
    ASSERT_TRUE(list.Remove("Work 2", problem)) << problem;
    EXPECT_EQ(Ini("Configuration", "server"), "home.example.org");
    EXPECT_EQ(Ini("Configuration", "port"), "1389");
    // COTTAGE came from Home, which has no user. The "cn=W" of the deleted connection must not
    // linger and be used with another server.
    EXPECT_EQ(Ini("Configuration", "user"), "<absent>");

    // The last one stays, and unknown names are named with the list.
    EXPECT_FALSE(list.Remove("COTTAGE", problem));
    EXPECT_EQ(problem, "the last connection can't be deleted");
    // The unary plus turns each lambda into a plain function pointer. Without it the four have
    // different types, and the braced list could not be looped over.
    for (const auto& refuse : {+[](CConnectionList& l, std::string& p) { return l.Remove("Nowhere", p); },
                               +[](CConnectionList& l, std::string& p) { return l.Rename("Nowhere", "X", p); },
                               +[](CConnectionList& l, std::string& p) { return l.Copy("Nowhere", "X", p); },
                               +[](CConnectionList& l, std::string& p) { return l.Switch("Nowhere", p); }}) {
        EXPECT_FALSE(refuse(list, problem));
        EXPECT_EQ(problem, "there is no connection named \"Nowhere\"; the connections are: COTTAGE");
    }
    EXPECT_THAT(CConnectionList(Profile()).GetNames(), ElementsAre("COTTAGE"));
}

// ------------------------------------------------------------ switch

TEST_F(CConnectionListTest, SwitchStoresTheCurrentKeysAndCopiesTheChosenOnesIntoConfiguration)
{
    WriteTwoConnections();
    ASSERT_TRUE(Profile().WriteProfileString("Window size", "Rect", "1 2 3 4"));
    // An older version changed the current connection in Configuration alone.
    ASSERT_TRUE(Profile().WriteProfileString("Configuration", "server", "new-work.example.org"));
    // Built after both edits to the file, so what the list reads includes the new server in
    // Configuration.
    CConnectionList list(Profile());
    std::string problem;
    // The order inside Switch matters: Configuration has to be saved to Work's section before
    // Home's keys overwrite it, or "new-work.example.org" would be lost.
    ASSERT_TRUE(list.Switch("HOME", problem)) << problem;
    EXPECT_EQ(list.GetCurrent(), "Home");
    EXPECT_EQ(Ini("Connections", "current"), "Home");
    EXPECT_EQ(Ini("Connection Work", "server"), "new-work.example.org");
    const struct {
        const char* key;
        const char* value;
    } configuration[] = {
        {"server", "home.example.org"}, {"port", "1389"}, {"charset", "T.61"}, {"sizeLimit", "7"},
        // Keys the chosen connection has not are not kept from the other.
        {"user", "<absent>"}, {"initUFN", "<absent>"},
        // The keys of every connection, and the other sections, stay.
        {"useApprox", "0"},
    };
    for (const auto& c : configuration)
        EXPECT_EQ(Ini("Configuration", c.key), c.value) << c.key;
    EXPECT_EQ(Ini("Window size", "Rect"), "1 2 3 4");

    const CSessionSettings settings = CSessionSettings::Read(Profile());
    EXPECT_EQ(settings.m_strServer, "home.example.org");
    EXPECT_EQ(settings.m_nCharset, CCharset::t61);
    EXPECT_EQ(settings.m_bUseApprox, 0);

    // The way back proves the saving: the server is the edited one, and the user, absent while
    // Home was current, returns from Work's section.
    ASSERT_TRUE(list.Switch("Work", problem)) << problem;
    EXPECT_EQ(Ini("Configuration", "server"), "new-work.example.org");
    EXPECT_EQ(Ini("Configuration", "user"), "cn=W");
}

TEST_F(CConnectionListTest, TextsInEachConnectionsCharacterSetSurviveSwitchesByteForByte)
{
    // Müller as Windows-1252 (the display text of a T.61 directory) and as UTF-8.
    const std::string t61User = "cn=M\xfcller, o=Gamla, c=SE";
    const std::string t61Ufn = "m\xfcller,gamla,se";
    const std::string utf8User = "cn=M\xc3\xbcller, o=Ny, c=SE";
    const std::string utf8Ufn = "m\xc3\xbcller,ny,se";
    // One file holds two encodings: ü is the byte FC in Gamla's texts and C3 BC in Ny's. Gamla has
    // no section of its own yet, so the first switch away from it must create one.
    WriteIni("[Configuration]\nserver=old.example.se\ncharset=T.61\nuser=" + t61User + "\ninitUFN=" + t61Ufn +
             "\n[Connections]\ncurrent=Gamla\nconnection1=Gamla\nconnection2=Ny\n"
             "[Connection Ny]\nserver=new.example.se\ncharset=UTF-8\nuser=" + utf8User + "\ninitUFN=" + utf8Ufn +
             "\n");
    // The second round starts from sections that the first one wrote, so a conversion on saving or
    // loading would show, for example FC turned into C3 BC.
    for (int round = 0; round < 2; ++round) {
        CConnectionList list(Profile());
        std::string problem;
        ASSERT_TRUE(list.Switch("Ny", problem)) << problem;
        EXPECT_EQ(Ini("Configuration", "user"), utf8User);
        EXPECT_EQ(Ini("Configuration", "initUFN"), utf8Ufn);
        EXPECT_EQ(CSessionSettings::Read(Profile()).m_nCharset, CCharset::utf8);
        ASSERT_TRUE(list.Switch("Gamla", problem)) << problem;
        EXPECT_EQ(Ini("Configuration", "user"), t61User);
        EXPECT_EQ(Ini("Configuration", "initUFN"), t61Ufn);
        EXPECT_EQ(Ini("Connection Ny", "user"), utf8User);
        EXPECT_EQ(CSessionSettings::Read(Profile()).m_nCharset, CCharset::t61);
    }
}

TEST_F(CConnectionListTest, KeysAndTheCharacterSetAreWrittenWhereTheConnectionIsRead)
{
    WriteTwoConnections();
    CConnectionList list(Profile());
    std::string problem;
    // Work is current, so the key must reach both places: Configuration, which is in use, and
    // Work's section, which the list keeps. For Home, below, the section alone changes.
    ASSERT_TRUE(list.WriteKey("Work", "timeLimit", "5", problem)) << problem;
    EXPECT_EQ(Ini("Configuration", "timeLimit"), "5");
    EXPECT_EQ(Ini("Connection Work", "timeLimit"), "5");
    ASSERT_TRUE(list.WriteKey("Home", "timeLimit", "6", problem)) << problem;
    EXPECT_EQ(Ini("Configuration", "timeLimit"), "5");
    EXPECT_EQ(Ini("Connection Home", "timeLimit"), "6");

    // Home's texts move from Windows-1252 to UTF-8 with its set.
    ASSERT_TRUE(list.WriteKey("Home", "user", "cn=\xc5sa", problem)) << problem;
    // Changing the set converts the stored text with it: C5 is "Å" in Windows-1252 and becomes C3
    // 85. If only the "charset" key changed, the lone C5 would be invalid UTF-8.
    ASSERT_TRUE(list.WriteCharset("Home", CCharset::utf8, problem)) << problem;
    EXPECT_EQ(Ini("Connection Home", "charset"), "UTF-8");
    EXPECT_EQ(Ini("Connection Home", "user"), "cn=\xc3\x85sa");
    EXPECT_EQ(Ini("Configuration", "user"), "cn=W");

    // A connection that isn't current is read from its own section, with Configuration filling in
    // the settings that all connections share.
    CSessionSettings home;
    ASSERT_TRUE(CSessionSettings::Read(Profile(), "home", home, problem)) << problem;
    EXPECT_EQ(home.m_strServer, "home.example.org");
    EXPECT_EQ(home.m_nPort, 1389);
    EXPECT_EQ(home.m_nTimeLimit, 6);
    EXPECT_EQ(home.m_nCharset, CCharset::utf8);
    // Not a connection key: Configuration's.
    EXPECT_EQ(home.m_bUseApprox, 0);
    EXPECT_FALSE(CSessionSettings::Read(Profile(), "Lab", home, problem));
    EXPECT_EQ(problem, "there is no connection named \"Lab\"; the connections are: Work, Home");
}

TEST_F(CConnectionListTest, AListWrittenByHandIsReadAsFarAsItMakesSense)
{
    // An entry that is skipped doesn't end the list, but an absent number does: "a" and "[bad]"
    // are passed over, " B " is taken as "B", and with no connection5 "Gap" is not reached.
    WriteIni("[Configuration]\nserver=a.example.org\n"
             "[Connections]\ncurrent=nobody\nconnection1=A\nconnection2=a\nconnection3=[bad]\nconnection4= B \n"
             "connection6=Gap\n");
    const CConnectionList list(Profile());
    EXPECT_TRUE(list.IsStored());
    // Duplicates and refused names are left out, the list ends at a gap, and
    // an unknown current one gives the first.
    EXPECT_THAT(list.GetNames(), ElementsAre("A", "B"));
    EXPECT_EQ(list.GetCurrent(), "A");
}

}  // namespace
