#include "DocFixture.h"

#include "support/CScopedCharset.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <string>
#include <tuple>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The start of a JPEG file: zero bytes, and bytes that T.61 cannot decode
// and that are no UTF-8.
const std::string kPhoto("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x80\x9F", 14);
// A three-byte value with zeros, of a binary type.
const std::string kSound("\x00\xFF\x00", 3);
// A text type's value that a zero byte makes binary.
const std::string kZeroText("a\x00" "b", 3);

// Binary values in a document: kept byte for byte through the file, a change
// of the character set and the LDIF export, while the text beside them is
// converted.
class BinaryValues : public DocFixture {
protected:
    std::string Path(const std::string& name) const { return m_config.Path(name); }

    // Ann with a photo, a sound, a text value with a zero byte and a title
    // "Göran" in the directory text of mode.
    void InsertPerson(CCharset::Mode mode)
    {
        const std::string title = mode == CCharset::t61 ? "G\xC8oran" : "G\xC3\xB6ran";
        m_doc->InsertEntry(MakeEntry("cn=Ann,c=SE", {{"title", {title}},
                                                     {"jpegPhoto", {kPhoto}},
                                                     {"audio", {kSound}},
                                                     {"description", {kZeroText}},
                                                     {"carLicense", {"ABC 123"}}}),
                           false, false);
    }

    static void ExpectBytesKept(const CEntry& entry)
    {
        ASSERT_NE(entry.FindAttribute("jpegPhoto"), nullptr);
        EXPECT_EQ(entry.FindAttribute("jpegPhoto")->m_values, std::vector<std::string>{kPhoto});
        ASSERT_NE(entry.FindAttribute("audio"), nullptr);
        EXPECT_EQ(entry.FindAttribute("audio")->m_values, std::vector<std::string>{kSound});
        ASSERT_NE(entry.FindAttribute("description"), nullptr);
        EXPECT_EQ(entry.FindAttribute("description")->m_values, std::vector<std::string>{kZeroText});
    }

    std::string Export()
    {
        EXPECT_EQ(m_doc->WriteLdifFile(Path("out.ldif")), CQuorDoc::textFileWritten);
        return TempDir::Read(Path("out.ldif"));
    }
};

// Saved in one set and opened in either: the text is converted when the sets
// differ, the binary values never are.
TEST_F(BinaryValues, DocumentFileKeepsTheBytesInEitherSet)
{
    for (const auto& [saved, opened] :
         {std::tuple{CCharset::t61, CCharset::t61}, std::tuple{CCharset::t61, CCharset::utf8},
          std::tuple{CCharset::utf8, CCharset::t61}, std::tuple{CCharset::utf8, CCharset::utf8}}) {
        SCOPED_TRACE(std::string(CCharset::NameOf(saved)) + " -> " + CCharset::NameOf(opened));
        {
            const CScopedCharset charset(saved);
            m_doc->OnNewDocument();
            InsertPerson(saved);
            ASSERT_TRUE(m_doc->SaveDocument(Path("doc.qor")));
        }
        const CScopedCharset charset(opened);
        CQuorDoc loaded;
        ASSERT_TRUE(loaded.LoadDocument(Path("doc.qor")));
        ASSERT_EQ(loaded.m_nEntries, 1);
        ExpectBytesKept(*loaded.GetEntry(0));
        EXPECT_EQ(loaded.GetEntry(0)->FindAttribute("title")->m_values.front(),
                  opened == CCharset::t61 ? "G\xC8oran" : "G\xC3\xB6ran");
    }
}

TEST_F(BinaryValues, ChangingTheSetOfAnOpenDocumentKeepsTheBytes)
{
    const CScopedCharset charset(CCharset::t61);
    InsertPerson(CCharset::t61);
    CCharset::SetMode(CCharset::utf8);
    m_doc->ConvertCharset(CCharset::t61, CCharset::utf8);
    ExpectBytesKept(*m_doc->GetEntry(0));
    EXPECT_EQ(m_doc->GetEntry(0)->GetValue("title", 0), "G\xC3\xB6ran");
    CCharset::SetMode(CCharset::t61);
    m_doc->ConvertCharset(CCharset::utf8, CCharset::t61);
    ExpectBytesKept(*m_doc->GetEntry(0));
    EXPECT_EQ(m_doc->GetEntry(0)->FindAttribute("title")->m_values.front(), "G\xC8oran");
}

// Export in either set: the binary values in base64 of their exact bytes
// (never the "?" of a text conversion), the text as UTF-8, and every
// attribute the entry holds, those attrib.cfg does not name too, in order.
TEST_F(BinaryValues, LdifExportWritesEveryAttributeAndTheExactBytes)
{
    for (const CCharset::Mode mode : {CCharset::t61, CCharset::utf8}) {
        SCOPED_TRACE(CCharset::NameOf(mode));
        const CScopedCharset charset(mode);
        m_doc->OnNewDocument();
        InsertPerson(mode);
        EXPECT_EQ(Export(), "version: 1\n"
                            "dn: cn=Ann,c=SE\n"
                            "title:: R8O2cmFu\n"
                            "jpegPhoto:: /9j/4AAQSkZJRgABgJ8=\n"
                            "audio:: AP8A\n"
                            "description:: YQBi\n"
                            "carLicense: ABC 123\n");
    }
}

// A row of the list and the text export show a binary value by its size,
// with the stored bytes untouched.
TEST_F(BinaryValues, ListRowShowsTheSize)
{
    const CScopedCharset charset(CCharset::t61);
    m_doc->m_listColumns = {"jpegPhoto", "audio", "title"};
    InsertPerson(CCharset::t61);
    const std::int16_t width = m_doc->m_nRowWidth;
    m_doc->RecalcRowWidth();
    EXPECT_EQ(width, m_doc->m_nRowWidth);
    EXPECT_EQ(m_doc->GetRowText(0), "(binary, 14 bytes), (binary, 3 bytes), G\xF6ran");
    EXPECT_EQ(m_doc->GetEntry(0)->GetValue("jpegPhoto", 0), kPhoto);
    EXPECT_EQ(m_doc->WriteTextFile(Path("out.txt")), CQuorDoc::textFileWritten);
    EXPECT_THAT(TempDir::Read(Path("out.txt")), HasSubstr("(binary, 14 bytes)"));
    EXPECT_THAT(TempDir::Read(Path("out.txt")), Not(HasSubstr("?")));
}

} // namespace
