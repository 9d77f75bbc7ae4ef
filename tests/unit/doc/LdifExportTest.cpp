/*
 * Exports small documents as LDIF and compares the whole file, byte by byte, with the expected
 * text, so that line ends, folds and blank lines count too. Entries go into m_doc, WriteLdifFile
 * writes them to out.ldif in the test's directory, and the file is read back. A table covers how
 * one entry's DN and values are written. The other tests cover record order, T.61 text, entries
 * left out, writes that fail and the suggested file name.
 */
#include "DocFixture.h"

#include "support/CScopedCharset.h"

#include <sys/stat.h>

namespace {

// A file starts with this line, and the first record follows it without a blank line between.
const std::string kHeader = "version: 1\n";

struct LdifCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    std::string dn;
    // May be empty, or name a type without values; the expected attribute lines then come from the
    // DN's first part.
    TestAttributes attributes;
    // The entry's lines after the version line.
    std::string lines;
};

std::string Repeat(char c, std::size_t count)
{
    // The count comes first. Swapped arguments would still compile, since both convert to each
    // other's type, and give a wrong string.
    return std::string(count, c);
}

} // namespace

class LdifExport : public DocFixture {
protected:
    std::string Path(const std::string& name) const { return m_config.Path(name); }

    // Writes the document and gives the file's bytes. It uses EXPECT because ASSERT cannot be used
    // in a function that returns a value, so after a failed write the read is still tried.
    std::string Export()
    {
        EXPECT_EQ(m_doc->WriteLdifFile(Path("out.ldif")), CQuorDoc::textFileWritten);
        return TempDir::Read(Path("out.ldif"));
    }
};

// DocFixture already brings the test base class, so just the parameter interface is added;
// TestWithParam would bring in a second one.
class LdifLines : public LdifExport, public ::testing::WithParamInterface<LdifCase> {};

TEST_P(LdifLines, WritesTheEntry)
{
    m_doc->InsertEntry(MakeEntry(GetParam().dn, GetParam().attributes), false, false);
    EXPECT_EQ(Export(), kHeader + GetParam().lines);
}

// A value goes out as text after one colon unless it starts with a blank, ":" or "<", ends with a
// blank, or holds a line end, a zero byte or a byte above 0x7F; then it is base64 after two
// colons. A line holds at most 76 characters, and a continuation spends its first one on the
// blank. So 148 x's after "description: " split into 63, 75 and 10. For the 57 bytes in base64,
// "d:: " leaves room for 72 of the 76 digits, and 4 go to the next line.
INSTANTIATE_TEST_SUITE_P(
    Values, LdifLines,
    ::testing::Values(
        LdifCase{"safe_ascii", "c=SE", {{"description", {"Sweden: a <b> land"}}},
                 "dn: c=SE\ndescription: Sweden: a <b> land\n"},
        // Base64 of one, two and three bytes: the padding.
        LdifCase{"leading_space", "c=SE", {{"d", {" ", " a", " ab"}}}, "dn: c=SE\nd:: IA==\nd:: IGE=\nd:: IGFi\n"},
        LdifCase{"leading_colon", "c=SE", {{"d", {":x"}}}, "dn: c=SE\nd:: Ong=\n"},
        LdifCase{"leading_less_than", "c=SE", {{"d", {"<http://x>"}}}, "dn: c=SE\nd:: PGh0dHA6Ly94Pg==\n"},
        LdifCase{"trailing_space", "c=SE", {{"cn", {"Ann "}}}, "dn: c=SE\ncn:: QW5uIA==\n"},
        LdifCase{"non_ascii", "c=SE", {{"cn", {"G\xC3\xB6ran"}}}, "dn: c=SE\ncn:: R8O2cmFu\n"},
        LdifCase{"line_ends_and_nul_inside", "c=SE", {{"d", {"one\ntwo", "a\rb", std::string("a\0b", 3)}}},
                 "dn: c=SE\nd:: b25lCnR3bw==\nd:: YQ1i\nd:: YQBi\n"},
        LdifCase{"empty_value", "c=SE", {{"description", {""}}}, "dn: c=SE\ndescription:\n"},
        // "description: " takes 13 of the 76 characters.
        LdifCase{"exactly_a_line", "c=SE", {{"description", {Repeat('x', 63)}}},
                 "dn: c=SE\ndescription: " + Repeat('x', 63) + "\n"},
        LdifCase{"one_character_more_folds", "c=SE", {{"description", {Repeat('x', 64)}}},
                 "dn: c=SE\ndescription: " + Repeat('x', 63) + "\n x\n"},
        LdifCase{"folds_twice", "c=SE", {{"description", {Repeat('x', 148)}}},
                 "dn: c=SE\ndescription: " + Repeat('x', 63) + "\n " + Repeat('x', 75) + "\n " + Repeat('x', 10) +
                     "\n"},
        // 57 bytes give 76 base64 characters after "d:: ".
        LdifCase{"base64_folds", "c=SE", {{"d", {" " + Repeat('\xFF', 56)}}},
                 "dn: c=SE\nd:: IP" + Repeat('/', 70) + "\n " + Repeat('/', 4) + "\n"},
        // An entry read without attributes is written with the values its
        // RDN names, so that every record has an attribute line.
        LdifCase{"dn_in_base64", "cn=G\xC3\xB6ran \xC3\x96" "berg,o=VSK,c=SE", {},
                 "dn:: Y249R8O2cmFuIMOWYmVyZyxvPVZTSyxjPVNF\ncn:: R8O2cmFuIMOWYmVyZw==\n"},
        LdifCase{"dn_keeps_its_escapes", "cn=Smith\\2C John,o=A,c=GB", {},
                 "dn: cn=Smith\\2C John,o=A,c=GB\ncn: Smith, John\n"},
        LdifCase{"multi_valued_rdn_without_blanks", "cn=Ann Berg+uid=aberg,c=SE", {},
                 "dn: cn=Ann Berg+uid=aberg,c=SE\ncn: Ann Berg\nuid: aberg\n"},
        LdifCase{"rdn_value_escapes_decoded", "cn=a\\,b\\00\\+\\\\,c=SE", {},
                 "dn: cn=a\\,b\\00\\+\\\\,c=SE\ncn:: YSxiACtc\n"},
        LdifCase{"quoted_rdn_value", "cn=\"Berg, Ann\",c=SE", {}, "dn: cn=\"Berg, Ann\",c=SE\ncn: Berg, Ann\n"},
        LdifCase{"attribute_without_values", "c=SE", {{"description", {}}}, "dn: c=SE\nc: SE\n"},
        // Bytes that are no UTF-8 go out as they are.
        LdifCase{"binary_bytes", "c=SE", {{"jpegPhoto", {"\xFF\xD8\xFF\xE0"}}}, "dn: c=SE\njpegPhoto:: /9j/4A==\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The deepest entry is inserted first, then the country, then the organization, yet the file lists
// each parent before its child. A blank line stands between records and none after the last. The
// two objectClass values keep their stored order.
TEST_F(LdifExport, SmallDocumentByteForByte)
{
    m_doc->InsertEntry(MakeEntry("ou=Tekra,o=VSK,c=SE",
                                 {{"objectClass", {"organizationalUnit"}},
                                  {"ou", {"Tekra"}},
                                  {"postalAddress", {"Storgatan 1 $ 111 22 Stockholm"}}},
                                 10),
                       false, false);
    m_doc->InsertEntry(MakeEntry("c=SE", {{"objectClass", {"top", "country"}}, {"c", {"SE"}}}, 30), false, false);
    m_doc->InsertEntry(MakeEntry("o=VSK,c=SE", {{"o", {"VSK"}}, {"l", {"M\xC3\xA4rsta"}}}, 20), false, false);
    // The display order does not matter: the file is in DN order.
    m_doc->ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");

    EXPECT_EQ(Export(), "version: 1\n"
                        "dn: c=SE\n"
                        "objectClass: top\n"
                        "objectClass: country\n"
                        "c: SE\n"
                        "\n"
                        "dn: o=VSK,c=SE\n"
                        "o: VSK\n"
                        "l:: TcOkcnN0YQ==\n"
                        "\n"
                        "dn: ou=Tekra,o=VSK,c=SE\n"
                        "objectClass: organizationalUnit\n"
                        "ou: Tekra\n"
                        "postalAddress: Storgatan 1 $ 111 22 Stockholm\n");
}

// An empty document is no failure: Export also expects the result textFileWritten here.
TEST_F(LdifExport, EmptyDocumentIsTheVersionLine)
{
    EXPECT_EQ(Export(), "version: 1\n");
}

TEST_F(LdifExport, T61TextIsWrittenAsUtf8)
{
    // Chosen before the entry is made and kept to the end of the test, so that both the entry and
    // the export see T.61. The two bytes C8 75 become the UTF-8 bytes C3 BC, which push the value
    // into base64, while "DE" stays plain.
    const CScopedCharset charset(CCharset::t61);
    // T.61 writes the diaeresis before the letter.
    m_doc->InsertEntry(MakeEntry("cn=M\xC8uller,c=DE", {{"sn", {"M\xC8uller"}}, {"c", {"DE"}}}), false, false);
    EXPECT_EQ(Export(), kHeader + "dn:: Y249TcO8bGxlcixjPURF\nsn:: TcO8bGxlcg==\nc: DE\n");
}

// In T.61 mode a value is converted only when it is T.61 text; other bytes
// (a photo, a zero byte, a code without a character) are written in base64
// as they are.
TEST_F(LdifExport, T61BytesThatAreNoTextAreWrittenUnconverted)
{
    // The decision falls for each value, not for the attribute: of the four descriptions just
    // "M\xC8uller" is converted. The last one, a diaeresis with no letter after it, stays the
    // single byte C8, "yA==".
    const CScopedCharset charset(CCharset::t61);
    // The length is given because a string made from the bare literal would end at the zero byte.
    const std::string nul("a\0b", 3);
    m_doc->InsertEntry(MakeEntry("c=DE", {{"jpegPhoto", {"\xFF\xD8\xFF\xE0"}},
                                          {"description", {nul, "x\xA8", "M\xC8uller", "\xC8"}},
                                          {"c", {"DE"}}}),
                       false, false);
    EXPECT_EQ(Export(), kHeader +
                            "dn: c=DE\n"
                            "jpegPhoto:: /9j/4A==\n"
                            "description:: YQBi\n"
                            "description:: eKg=\n"
                            "description:: TcO8bGxlcg==\n"
                            "description:: yA==\n"
                            "c: DE\n");
}

// A nameless entry without attributes has nothing a record could hold.
TEST_F(LdifExport, NamelessEntryWithoutAttributesIsLeftOut)
{
    // With an empty DN there is no RDN value to fall back on, as there is for "c=SE" below. The
    // skipped entry leaves no blank line behind.
    m_doc->InsertEntry(MakeEntry("", {}), false, false);
    m_doc->InsertEntry(MakeEntry("c=SE", {}), false, false);
    EXPECT_EQ(Export(), kHeader + "dn: c=SE\nc: SE\n");
}

TEST_F(LdifExport, FailedWriteKeepsThePreviousFile)
{
    m_doc->InsertEntry(MakeEntry("c=SE"), false, false);
    // A missing folder stops the export before anything is written, which has its own result,
    // apart from a write that fails later.
    EXPECT_EQ(m_doc->WriteLdifFile(Path("missing") + "/out.ldif"), CQuorDoc::textFileNotCreated);
    // The new file is written but cannot take a folder's name.
    const std::string folder = Path("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    TempDir::Write(folder + "/kept", "old");
    EXPECT_EQ(m_doc->WriteLdifFile(folder), CQuorDoc::textFileWriteFailed);
    EXPECT_EQ(TempDir::Read(folder + "/kept"), "old");
    // A temporary file left behind in this directory by either failed export would raise the count
    // to 4.
    EXPECT_EQ(m_config.Count(), 3u) << "only attrib.cfg, layout.cfg and the folder";
}

// The folder is dropped and just the last extension is replaced, so "a.b.qor" keeps its "a.b". A
// document without a path gets a bare name with no extension.
TEST_F(LdifExport, SuggestedFileName)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Untitled"},
        {"/home/u/people.qor", "people.ldif"},
        {"/home/u/a.b.qor", "a.b.ldif"},
    };
    for (const auto& [path, name] : cases) {
        m_doc->SetPathName(path);
        EXPECT_EQ(m_doc->GetLdifFileName(), name) << path;
    }
}
