/*
 * Sends names in Latin, Cyrillic, Greek and Japanese letters through a session to the shared
 * sample server and compares what the document then holds. SetUp opens the session and clears the
 * messages, so message checks see only the lines of the test itself. The parameterised test types
 * a name and checks the single row found. The browse test checks the order of five rows, then
 * follows them through save and reload, text export and LDIF export.
 */
#include "CSessionFixture.h"
#include "support/CScopedCharset.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>


using ::testing::ElementsAre;

namespace {

// Names in any script against slapd, which keeps its text in UTF-8: found
// from typed names, shown, ordered by letters, saved and exported as they are.
class ScriptsTest : public CSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
    }

    static CSampleDirectory& Dir() { return CSampleDirectory::Shared(); }

    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < m_doc.m_nEntries; ++row)
            rows.push_back(m_doc.GetRowText(row));
        return rows;
    }

    // As a member it is constructed before SetUp runs, so UTF-8 is already selected when the
    // session opens.
    CScopedCharset m_charset{CCharset::utf8};
};

struct STypedCase {
    const char* name;
    // Lower-case surname first, then unit, organisation and country: "öberg,ekonomi,vsk,se" has to
    // find "Göran Öberg", so case is ignored beyond ASCII too.
    const char* typed;
    const char* row;
    const char* surname;
};

class TypedNameTest : public ScriptsTest, public ::testing::WithParamInterface<STypedCase> {};

TEST_P(TypedNameTest, FindsTheEntryAndShowsItsName)
{
    const STypedCase& c = GetParam();
    ASSERT_TRUE(m_session.SearchFor(false, c.typed)) << ::testing::PrintToString(m_doc.m_messages);
    // Fatal on purpose: the lines below read row 0 and dereference its entry.
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.GetRowText(0), c.row);
    EXPECT_EQ(m_doc.GetEntry(0)->GetValue("sn", 0), c.surname);
    EXPECT_EQ(m_doc.m_messages.back(), "Added.");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TypedNameTest,
    ::testing::Values(
        STypedCase{"Latin", "öberg,ekonomi,vsk,se", "Göran Öberg, Ekonomi, VSK, SE", "Öberg"},
        STypedCase{"Cyrillic", "петрова,international,vsk,se", "Анна Петрова, International, VSK, SE", "Петрова"},
        STypedCase{"Greek", "Παπαδόπουλος,international,vsk,se", "Νίκος Παπαδόπουλος, International, VSK, SE",
                   "Παπαδόπουλος"},
        STypedCase{"Japanese", "山田,international,vsk,se", "山田太郎, International, VSK, SE", "山田"}),
    [](const ::testing::TestParamInfo<STypedCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptsTest, BrowseOrdersByLettersAndTheDocumentKeepsTheNames)
{
    ASSERT_EQ(m_session.BrowseUnderDN("ou=International,o=VSK,c=SE"), 5);
    // É counts as E, so "Émile" precedes "Erik" because m comes before r; comparing UTF-8 bytes
    // would put "Erik" first.
    const std::vector<std::string> rows = {
        "Émile Zola, International, VSK, SE", "Erik Ek, International, VSK, SE",
        "Νίκος Παπαδόπουλος, International, VSK, SE", "Анна Петрова, International, VSK, SE",
        "山田太郎, International, VSK, SE"};
    EXPECT_EQ(RowTexts(), rows);

    const TempDir scratch;
    const std::string& dir = scratch.Path();
    ASSERT_TRUE(m_doc.SaveDocument(dir + "/scripts.qor"));
    // A second document, so its rows can come only from the saved file.
    CQuorDoc reopened;
    ASSERT_TRUE(reopened.LoadDocument(dir + "/scripts.qor"));
    std::vector<std::string> reopenedRows;
    for (int row = 0; row < reopened.m_nEntries; ++row)
        reopenedRows.push_back(reopened.GetRowText(row));
    EXPECT_EQ(reopenedRows, rows);

    ASSERT_EQ(m_doc.WriteTextFile(dir + "/scripts.txt"), CQuorDoc::textFileWritten);
    const std::string text = TempDir::Read(dir + "/scripts.txt");
    EXPECT_NE(text.find("Анна Петрова\tInternational\tVSK\tSE\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("山田太郎\tInternational\tVSK\tSE\r\n"), std::string::npos) << text;

    // The LDIF export carries the UTF-8 values in base64.
    ASSERT_EQ(m_doc.WriteLdifFile(dir + "/scripts.ldif"), CQuorDoc::textFileWritten);
    const std::string ldif = TempDir::Read(dir + "/scripts.ldif");
    // The newlines tie each match to the start of a line. In LDIF a double colon marks a base64
    // value, while the pure ASCII mail stays readable after a single one.
    for (const char* line : {"\nsn:: 0J/QtdGC0YDQvtCy0LA=\n", "\nsn:: 5bGx55Sw\n", "\nsn:: zqDOsc+AzrHOtM+Mz4DOv8+FzrvOv8+C\n",
                             "\nmail: anna.petrova@international.vsk.se\n"})
        EXPECT_NE(ldif.find(line), std::string::npos) << line << ldif;
}

} // namespace
