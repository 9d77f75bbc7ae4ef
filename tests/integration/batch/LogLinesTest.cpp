/*
 * Checks that a run without a window writes to standard error the same lines that the message list
 * of a document collects for the same command. The parameterized test runs the program as a
 * separate process, then repeats the find or browse in this process through a session and a
 * document, and compares the two lists as UTF-8. The plain tests compare with literal text
 * instead: the log of one find, the closing count of a browse, and the lines about data files that
 * can't be read.
 */
#include "CBatchFixture.h"
#include "doc/CQuorDoc.h"
#include "platform/CCharset.h"
#include "session/CLdapSession.h"
#include "session/CSessionHost.h"
#include "support/CScopedCharset.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The window's side of the same command: nobody to choose.
class CNoChoice : public CSessionHost {
public:
    void PumpMessage() override {}
    int ChooseMatch(const std::string&, const std::vector<std::string>&) override { return -1; }
};

struct SLogCase {
    const char* name;
    CCharset::Mode mode;
    // True runs --find and SearchFor, false runs --browse and BrowseUnderUFN, so both sides of the
    // comparison do the same thing.
    bool bFind;
    // UTF-8, as a terminal gives it.
    std::string text;
};

class LogLines : public CBatchFixture, public ::testing::WithParamInterface<SLogCase> {
protected:
    // The message pane's lines after the window's Find or Browse of the
    // same text with the same settings, as UTF-8.
    std::vector<std::string> PaneLines(const SLogCase& c) const
    {
        // As the first local this guard is destroyed last, so the conversions to and from display
        // text below all run in the case's charset mode.
        const CScopedCharset charset(c.mode);
        // Has to be in place before the document is made, so that whatever is looked up through
        // this variable comes from the fixture's directory.
        const ScopedEnv config("QUOR_CONFIG_DIR", ConfigDir().c_str());
        const CSampleDirectory& dir = CSampleDirectory::Shared();
        CNoChoice host;
        CQuorDoc doc;
        doc.OnNewDocument();
        // Empties the list after the set-up, so that the comparison starts with what the session
        // logs.
        doc.ClearMessages();
        CLdapSession session(host, doc);
        // If a step fails, the find or browse is left out, but the lines logged up to then are
        // still returned and show up as a difference in the comparison.
        if (session.OpenAndBind(dir.Host(), dir.Port(), false, "", "", 500, 60) &&
            session.SetAttributeList(doc.m_attrNames)) {
            // The session is given display text, not the terminal's UTF-8: in the T.61 case the
            // two bytes C3 B6 become the one Windows-1252 byte F6.
            const std::string text = CCharset::Utf8ToDisplay(c.text);
            if (c.bFind)
                session.SearchFor(true, text);
            else
                session.BrowseUnderUFN(true, text);
        }
        // Done before the lines are copied, so that anything logged while closing would be among
        // them.
        session.Unbind();
        std::vector<std::string> lines;
        for (const std::string& line : doc.m_messages)
            lines.push_back(CCharset::DisplayToUtf8(line));
        return lines;
    }
};

} // namespace

// The literal lines catch a change that alters the pane and standard error alike, which the
// comparison below can't notice. ElementsAre also fails on an extra line or another order.
TEST_F(LogLines, AFindLogsOnStandardErrorWhatTheMessagePaneShows)
{
    UseSample();
    const CQuorProcess::SResult result = Run({"--find", "keldorn,tekra,vsk,se"});
    EXPECT_EQ(result.nStatus, 0);
    EXPECT_THAT(Lines(result.strErr),
                ElementsAre("Connecting to the server: 127.0.0.1", "Binding to the server.",
                            "Searching for: keldorn,tekra,vsk,se",
                            "Searching (exact) for: keldorn under ou=Tekra,o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
}

TEST_P(LogLines, StandardErrorHoldsTheMessagePanesLines)
{
    const SLogCase& c = GetParam();
    // The program learns the charset from its settings file, while PaneLines sets it in this
    // process; the two have to agree for each case.
    UseSample(c.mode == CCharset::t61 ? "charset=T.61\n" : "");
    const std::vector<std::string> args = c.bFind ? std::vector<std::string>{"--find", c.text}
                                                  : std::vector<std::string>{"--browse", c.text};
    const CQuorProcess::SResult result = Run(args);
    ASSERT_NE(result.nStatus, -1);
    EXPECT_EQ(Lines(result.strErr), PaneLines(c)) << result.strErr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLines,
    ::testing::Values(SLogCase{"find_through_an_alias", CCharset::utf8, true, "keldorn,teknik,vsk,se"},
                      SLogCase{"find_of_a_name_in_cyrillic", CCharset::utf8, true,
                               "\xD0\xBF\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB0,international,vsk,se"},
                      SLogCase{"find_that_matches_nothing", CCharset::utf8, true, "keldorn,arkiv,vsk,se"},
                      // Display text is Windows-1252 there; the terminal gets UTF-8.
                      SLogCase{"find_in_t61_mode", CCharset::t61, true, "\xC3\xB6" "berg,ekonomi,vsk,se"},
                      SLogCase{"browse_of_a_large_unit", CCharset::utf8, false, "tekra,vsk,se"},
                      SLogCase{"browse_of_the_root", CCharset::utf8, false, ""}),
    [](const ::testing::TestParamInfo<SLogCase>& testInfo) { return testInfo.param.name; });

TEST_F(LogLines, TheRunningCountIsWrittenOnceAsItEnded)
{
    UseSample();
    const CQuorProcess::SResult result = Run({"--browse", "tekra,vsk,se"});
    ASSERT_EQ(result.nStatus, 0) << result.strErr;
    const std::vector<std::string> lines = Lines(result.strErr);
    // The blank in the prefix matters: the "Added." that a single find logs doesn't count, only
    // lines such as "Added 5 entries." do.
    const auto added = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.rfind("Added ", 0) == 0; });
    EXPECT_EQ(added, 1) << result.strErr;
    // Each record of the output starts with its "dn:" line.
    const std::vector<std::string> out = Lines(result.strOut);
    const auto records =
        std::count_if(out.begin(), out.end(), [](const std::string& line) { return line.rfind("dn:", 0) == 0; });
    ASSERT_GT(records, 20);
    // The number comes from the output itself, so the test survives a change of the sample data:
    // with 25 records the last line must be "Added 25 entries."
    EXPECT_EQ(lines.back(), "Added " + std::to_string(records) + " entries.");
}

TEST_F(LogLines, UnreadableDataFilesAreNamedAndTheFindStillRuns)
{
    UseSample();
    std::filesystem::create_directory(m_dir / "empty");
    // Calls the process class directly in order to name a configuration directory of its own,
    // while --settings still points at the fixture's settings file.
    const CQuorProcess::SResult result = CQuorProcess::Run(
        {"--config-dir", m_dir / "empty", "--settings", SettingsPath(), "--find", "keldorn,tekra,vsk,se"},
        m_dir.Path());
    EXPECT_EQ(result.nStatus, 0);
    const std::vector<std::string> lines = Lines(result.strErr);
    // Guards the two index accesses below; the lines that follow them are left unchecked.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "quor: can't read the data file " + (m_dir / "empty") + "/attrib.cfg");
    EXPECT_EQ(lines[1], "quor: can't read the data file " + (m_dir / "empty") + "/layout.cfg");
    // Without the attribute table only the object classes are asked for.
    EXPECT_EQ(result.strOut, "version: 1\ndn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE\nobjectClass: top\n"
                             "objectClass: person\nobjectClass: organizationalPerson\nobjectClass: inetOrgPerson\n");
}
