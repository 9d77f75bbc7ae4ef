#include "CSessionFixture.h"
#include "support/CScopedCharset.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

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

    CScopedCharset m_charset{CCharset::utf8};
};

struct STypedCase {
    const char* name;
    const char* typed;
    const char* row;
    const char* surname;
};

class TypedNameTest : public ScriptsTest, public ::testing::WithParamInterface<STypedCase> {};

TEST_P(TypedNameTest, FindsTheEntryAndShowsItsName)
{
    const STypedCase& c = GetParam();
    ASSERT_TRUE(m_session.SearchFor(false, c.typed)) << ::testing::PrintToString(m_doc.m_messages);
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
    const std::vector<std::string> rows = {
        "Émile Zola, International, VSK, SE", "Erik Ek, International, VSK, SE",
        "Νίκος Παπαδόπουλος, International, VSK, SE", "Анна Петрова, International, VSK, SE",
        "山田太郎, International, VSK, SE"};
    EXPECT_EQ(RowTexts(), rows);

    char pattern[] = "/tmp/quor-scripts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_TRUE(m_doc.SaveDocument(dir + "/scripts.qor"));
    CQuorDoc reopened;
    ASSERT_TRUE(reopened.LoadDocument(dir + "/scripts.qor"));
    std::vector<std::string> reopenedRows;
    for (int row = 0; row < reopened.m_nEntries; ++row)
        reopenedRows.push_back(reopened.GetRowText(row));
    EXPECT_EQ(reopenedRows, rows);

    ASSERT_EQ(m_doc.WriteTextFile(dir + "/scripts.txt"), CQuorDoc::textFileWritten);
    std::ifstream in(dir + "/scripts.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Анна Петрова\tInternational\tVSK\tSE\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("山田太郎\tInternational\tVSK\tSE\r\n"), std::string::npos) << text;
    for (const char* name : {"/scripts.qor", "/scripts.txt"})
        unlink((dir + name).c_str());
    rmdir(dir.c_str());
}

} // namespace
