#include "DocFixture.h"
#include "support/CScopedCharset.h"

#include "support/TempDir.h"

// The document in both directory character sets: files that say which one
// they were written in, conversion when that is not the current one, and
// type-ahead over any script.
class DocumentCharset : public DocFixture {
protected:
    std::string Path(const std::string& name) const { return m_config.Path(name); }

    // The schema word of the file's first class header.
    static int SchemaOf(const std::string& bytes)
    {
        const std::size_t header = bytes.find("\xFF\xFF");
        return header == std::string::npos ? -1 : static_cast<unsigned char>(bytes[header + 2]);
    }

    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < m_doc->m_nEntries; ++row)
            rows.push_back(m_doc->GetRowText(row));
        return rows;
    }
};

TEST_F(DocumentCharset, EachModeWritesItsSchemaAndReadsItBack)
{
    for (const auto& [mode, name, schema] : {std::tuple{CCharset::t61, "cn=Ann,c=SE", 1},
                                             std::tuple{CCharset::utf8, "cn=Анна,c=SE", 2}}) {
        SCOPED_TRACE(schema);
        const CScopedCharset charset(mode);
        m_doc->OnNewDocument();
        m_doc->InsertEntry(MakeEntry(name, {{"sn", {"Berg"}}}), false, false);
        ASSERT_TRUE(m_doc->SaveDocument(Path("doc.qor")));
        EXPECT_EQ(SchemaOf(TempDir::Read(Path("doc.qor"))), schema);

        CQuorDoc loaded;
        ASSERT_TRUE(loaded.LoadDocument(Path("doc.qor")));
        ASSERT_EQ(loaded.m_nEntries, 1);
        EXPECT_EQ(loaded.GetEntry(0)->m_dn.Format(1), name);
    }
}

// A T.61 file opened with UTF-8: the names, values and the document's own
// texts become UTF-8, and the entries take the order of the new comparison
// (É among the E's instead of after them), so that a later Find of the
// same name replaces its entry.
TEST_F(DocumentCharset, AT61FileIsConvertedWhenOpenedWithUtf8)
{
    {
        const CScopedCharset charset(CCharset::t61);
        m_doc->InsertEntry(MakeEntry("c=SE"), false, false);
        m_doc->InsertEntry(MakeEntry("cn=\xC2" "Emile Zola,c=SE", {{"sn", {"Zola"}}}, 20), false, false);
        m_doc->InsertEntry(MakeEntry("cn=Erik Ek,c=SE", {{"sn", {"Ek"}}}, 10), false, false);
        m_doc->InsertEntry(MakeEntry("cn=G\xC8oran \xC8Oberg,c=SE", {{"sn", {"\xC8Oberg"}}}, 30), false, false);
        m_doc->m_listColumns.push_back("\xD6vrigt");
        // Windows-1252 order: É after every unaccented letter.
        ASSERT_EQ(RowTexts(), (std::vector<std::string>{"SE, ---", "Erik Ek, SE, ---", "G\xF6ran \xD6" "berg, SE, ---",
                                                        "\xC9mile Zola, SE, ---"}));
        ASSERT_TRUE(m_doc->SaveDocument(Path("t61.qor")));
    }
    const CScopedCharset charset(CCharset::utf8);
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("t61.qor")));
    std::vector<std::string> rows;
    for (int row = 0; row < loaded.m_nEntries; ++row)
        rows.push_back(loaded.GetRowText(row));
    EXPECT_EQ(rows, (std::vector<std::string>{"SE, ---", "Émile Zola, SE, ---", "Erik Ek, SE, ---",
                                              "Göran Öberg, SE, ---"}));
    EXPECT_EQ(loaded.m_listColumns.back(), "Övrigt");
    EXPECT_EQ(loaded.GetEntry(3)->GetValue("sn", 0), "Öberg");
    EXPECT_EQ(loaded.m_order, (std::vector<std::int16_t>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<std::int16_t>(loaded.m_levels.begin(), loaded.m_levels.end()),
              (std::vector<std::int16_t>{0, 1, 1, 1}));

    EXPECT_FALSE(loaded.InsertEntry(MakeEntry("cn=Émile Zola,c=SE"), false, false));
    EXPECT_EQ(loaded.m_nEntries, 4);
    ASSERT_TRUE(loaded.SaveDocument(Path("utf8.qor")));
    EXPECT_EQ(SchemaOf(TempDir::Read(Path("utf8.qor"))), 2);
}

TEST_F(DocumentCharset, AUtf8FileOpenedWithT61KeepsWhatT61CanHold)
{
    {
        const CScopedCharset charset(CCharset::utf8);
        m_doc->InsertEntry(MakeEntry("cn=Анна Петрова,c=SE", {{"sn", {"Петрова"}}}), false, false);
        m_doc->InsertEntry(MakeEntry("cn=Göran Öberg,c=SE"), false, false);
        ASSERT_TRUE(m_doc->SaveDocument(Path("utf8.qor")));
    }
    const CScopedCharset charset(CCharset::t61);
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("utf8.qor")));
    ASSERT_EQ(loaded.m_nEntries, 2);
    EXPECT_EQ(loaded.GetEntry(0)->m_dn.Format(1), "cn=???? ???????,c=SE");
    EXPECT_EQ(loaded.GetEntry(1)->m_dn.Format(1), "cn=G\xC8oran \xC8Oberg,c=SE");
    EXPECT_EQ(loaded.GetRowText(1), "G\xF6ran \xD6" "berg, SE");
}

// Changing the mode while the document is open: the same conversion, the
// display order and the selected entry stay, the views redraw completely.
TEST_F(DocumentCharset, ChangingTheModeConvertsTheOpenDocument)
{
    const CScopedCharset charset(CCharset::t61);
    m_doc->InsertEntry(MakeEntry("cn=Erik Ek,c=SE", {}, 10), false, false);
    m_doc->InsertEntry(MakeEntry("cn=\xC2" "Emile Zola,c=SE", {}, 20), false, false);
    m_doc->InsertEntry(MakeEntry("cn=Zed,c=SE", {}, 5), false, false);
    m_doc->ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");
    m_doc->SelectRow(2);
    m_doc->AddMessage("Found: \xC9mile");
    Forget();

    CCharset::SetMode(CCharset::utf8);
    m_doc->ConvertCharset(CCharset::t61, CCharset::utf8);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Zed, SE", "Erik Ek, SE", "Émile Zola, SE"}));
    EXPECT_EQ(m_doc->m_nSelected, 2);
    EXPECT_EQ(m_doc->m_messages.back(), "Found: Émile");
    EXPECT_EQ(EntryDNs(), (std::vector<std::string>{"cn=Émile Zola,c=SE", "cn=Erik Ek,c=SE", "cn=Zed,c=SE"}));
    EXPECT_EQ(m_observer.m_calls, (std::vector<RecordingObserver::Call>{{0, false, -1}}));
}

TEST_F(DocumentCharset, TypeAheadFindsNamesInAnyScript)
{
    const CScopedCharset charset(CCharset::utf8);
    for (const char* dn : {"cn=Анна Петрова,c=SE", "cn=Νίκος Παπαδόπουλος,c=SE", "cn=山田太郎,c=SE", "cn=Émile Zola,c=SE"})
        m_doc->InsertEntry(MakeEntry(dn), false, false);
    const struct {
        const char* typed;
        std::string row;
    } cases[] = {{"а", "Анна Петрова, SE"}, {"Ν", "Νίκος Παπαδόπουλος, SE"}, {"山", "山田太郎, SE"},
                 {"é", "Émile Zola, SE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_doc->SelectRow(0);
        EXPECT_TRUE(m_doc->FindByFirstChar(c.typed));
        EXPECT_EQ(m_doc->GetRowText(m_doc->m_nSelected), c.row);
    }
}
