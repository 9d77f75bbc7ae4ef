/*
 * Feeds LDIF text to CLdifReader and checks the records it gives or the fault it reports. A table
 * of malformed texts fixes the line number and the gist of each message. The other tests read
 * content records and change records in full, and use one reader several times. Read replaces the
 * reader's whole state: after a fault it holds no records, and after a success its error line is
 * 0.
 */
#include "doc/CLdifReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Values = std::vector<std::string>;

// One text that Read must refuse, with the place and the kind of the fault.
struct MalformedCase {
    const char* name;
    std::string text;
    // Counts physical lines from 1, with comments, blank lines and continuations included. It is 0
    // for an empty text, which has no line to point at.
    int line;
    // A part of the message that says what is wrong.
    const char* what;
};

const MalformedCase kMalformed[] = {
    {"Empty", "", 0, "no record"},
    {"OnlyComments", "# nothing\n# here\n", 2, "no record"},
    {"NoDn", "cn: Anna\nsn: Berg\n", 1, "not \"dn:\""},
    {"NoColon", "dn: cn=a,c=SE\ncn Anna\n", 2, "no colon"},
    {"BadType", "dn: cn=a,c=SE\nc n: Anna\n", 2, "is no attribute type"},
    {"EmptyType", "dn: cn=a,c=SE\n: Anna\n", 2, "is no attribute type"},
    {"ContinuationFirst", " dn: cn=a,c=SE\ncn: a\n", 1, "continues no line"},
    {"ContinuationAfterBlank", "dn: cn=a,c=SE\ncn: a\n\n more\n", 4, "continues no line"},
    {"TabFirst", "dn: cn=a,c=SE\n\tcn: a\n", 2, "continues no line"},
    {"UrlValue", "dn: cn=a,c=SE\njpegPhoto:< file:///etc/passwd\n", 2, "does not read values from URLs"},
    {"UrlDn", "dn:< file:///etc/hostname\ncn: a\n", 1, "does not read values from URLs"},
    {"Control", "dn: cn=a,c=SE\ncontrol: 1.2.840.113556.1.4.805 true\nchangetype: delete\n", 2, "controls"},
    {"BadBase64", "dn: cn=a,c=SE\ncn:: QW5u*YQ==\n", 2, "not valid base64"},
    {"Base64LoneDigit", "dn: cn=a,c=SE\ncn:: QW5uY\n", 2, "not valid base64"},
    {"Base64PaddingInside", "dn: cn=a,c=SE\ncn:: QQ==QQ==\n", 2, "not valid base64"},
    {"ZeroByteAsText", std::string("dn: cn=a,c=SE\ncn: a\0b\n", 22), 2, "zero byte"},
    {"Version2", "version: 2\n\ndn: cn=a,c=SE\ncn: a\n", 1, "version 2"},
    {"NoAttributes", "dn: cn=a,c=SE\n", 1, "has no attributes"},
    {"TwoDnsNoBlank", "dn: cn=a,c=SE\ncn: a\ndn: cn=b,c=SE\ncn: b\n", 3, "second dn:"},
    {"ChangeAfterContent", "dn: cn=a,c=SE\ncn: a\n\ndn: cn=b,c=SE\nchangetype: delete\n", 4, "either entries"},
    {"ContentAfterChange", "dn: cn=b,c=SE\nchangetype: delete\n\ndn: cn=a,c=SE\ncn: a\n", 4, "either entries"},
    {"LateChangetype", "dn: cn=a,c=SE\ncn: a\nchangetype: add\n", 3, "after the record's attributes"},
    {"UnknownChangetype", "dn: cn=a,c=SE\nchangetype: increment\n", 2, "unknown changetype"},
    {"DeleteWithLines", "dn: cn=a,c=SE\nchangetype: delete\ncn: a\n", 3, "nothing after"},
    {"AddWithoutAttributes", "dn: cn=a,c=SE\nchangetype: add\n", 1, "has no attributes"},
    {"ModifyNothing", "dn: cn=a,c=SE\nchangetype: modify\n", 2, "changes nothing"},
    {"ModifyBadOp", "dn: cn=a,c=SE\nchangetype: modify\nincrement: uidNumber\nuidNumber: 1\n-\n", 3,
     "add:, delete: or replace:"},
    {"ModifyOtherType", "dn: cn=a,c=SE\nchangetype: modify\nreplace: mail\ncn: b\n-\n", 4, "a \"-\" missing"},
    {"ModifyAddNoValues", "dn: cn=a,c=SE\nchangetype: modify\nadd: mail\n-\n", 3, "has no values"},
    {"ModifyBadType", "dn: cn=a,c=SE\nchangetype: modify\ndelete: ma il\n-\n", 3, "is no attribute type"},
    {"RenameNoRdn", "dn: cn=a,c=SE\nchangetype: modrdn\ndeleteoldrdn: 1\n", 3, "newrdn:"},
    {"RenameNoDeleteOld", "dn: cn=a,c=SE\nchangetype: moddn\nnewrdn: cn=b\n", 2, "no deleteoldrdn"},
    {"RenameDeleteOldTwo", "dn: cn=a,c=SE\nchangetype: modrdn\nnewrdn: cn=b\ndeleteoldrdn: 2\n", 4, "0 or 1"},
    {"RenameStray", "dn: cn=a,c=SE\nchangetype: modrdn\nnewrdn: cn=b\ndeleteoldrdn: 0\ncn: b\n", 5, "in that order"},
    {"RenameEmptyRdn", "dn: cn=a,c=SE\nchangetype: modrdn\nnewrdn:\ndeleteoldrdn: 0\n", 2, "newrdn: is empty"},
    // The fault is found however late it stands, and nothing of the file is kept.
    {"LateFault", "dn: cn=a,c=SE\ncn: a\n\ndn: cn=b,c=SE\ncn: b\n\r\ndn: cn=c,c=SE\ncn:< http://x/\n", 8,
     "does not read values from URLs"},
};

class MalformedLdif : public ::testing::TestWithParam<MalformedCase> {};

// Checks the message by a part of it, so its wording can change as long as the telling words stay.
TEST_P(MalformedLdif, IsRefusedWithItsLineAndFault)
{
    CLdifReader reader;
    ASSERT_FALSE(reader.Read(GetParam().text));
    // Holds also for texts whose first records were sound, such as "LateFault": a file is taken
    // whole or not at all.
    EXPECT_TRUE(reader.GetRecords().empty());
    EXPECT_EQ(reader.GetErrorLine(), GetParam().line) << reader.GetError();
    EXPECT_NE(reader.GetError().find(GetParam().what), std::string::npos) << reader.GetError();
    EXPECT_EQ(reader.FormatError(),
              GetParam().line ? "line " + std::to_string(GetParam().line) + ": " + reader.GetError() : reader.GetError());
}

// The case's name becomes part of the test's name, so names must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, MalformedLdif, ::testing::ValuesIn(kMalformed),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Call it after a Read that succeeded: EXPECT_EQ does not stop the test, and front() needs a
// record. The reference points into the reader, so the reader must outlive it and not read again
// meanwhile.
const CLdifReader::SRecord& Only(const CLdifReader& reader)
{
    EXPECT_EQ(reader.GetRecords().size(), 1u);
    return reader.GetRecords().front();
}

} // namespace

TEST(LdifReader, ReadsContentRecordsWithFoldsBase64CommentsAndCrLf)
{
    // The first record ends its lines with CR LF and the second with LF alone; both are taken in
    // one file. The comment is folded too, and its continuation must be dropped with it and not
    // join the dn: line.
    const std::string text = "version: 1\r\n"
                             "# a comment\r\n"
                             "#  that goes on\r\n"
                             " over two lines\r\n"
                             "dn: cn=Anna Berg,o=Folk\r\n"
                             " ,c=SE\r\n"
                             "objectClass: person\r\n"
                             "cn: Anna Berg\r\n"
                             "sn: Berg\r\n"
                             "CN: Anna\r\n"
                             "description:: w4VzYQ==\r\n"
                             "jpegPhoto:: AP8A\r\n"
                             " AQ==\r\n"
                             "seeAlso:\r\n"
                             "\r\n"
                             "\r\n"
                             "dn:: Y249w4VzYSxjPVNF\n"
                             "cn: \xc3\x85sa\n";
    CLdifReader reader;
    ASSERT_TRUE(reader.Read(text)) << reader.FormatError();
    ASSERT_EQ(reader.GetRecords().size(), 2u);
    const CLdifReader::SRecord& anna = reader.GetRecords()[0];
    EXPECT_EQ(anna.kind, CLdifReader::kindContent);
    EXPECT_EQ(anna.nLine, 5);
    EXPECT_EQ(anna.strDN, "cn=Anna Berg,o=Folk,c=SE");
    // Seven attribute lines give six attributes, because "CN" joins "cn".
    ASSERT_EQ(anna.attributes.size(), 6u);
    EXPECT_EQ(anna.attributes[0].strType, "objectClass");
    // The values of one type gather under its first spelling, in file order.
    EXPECT_EQ(anna.attributes[1].strType, "cn");
    EXPECT_EQ(anna.attributes[1].values, (Values{"Anna Berg", "Anna"}));
    EXPECT_EQ(anna.attributes[3].values, (Values{"\xc3\x85sa"}));
    EXPECT_TRUE(anna.attributes[3].bBase64);
    EXPECT_FALSE(anna.attributes[1].bBase64);
    // The fold is undone before decoding: "AP8A" and "AQ==" together give the four bytes 00 FF 00
    // 01, and the zero bytes are kept.
    EXPECT_EQ(anna.attributes[4].values, (Values{std::string("\0\xff\0\x01", 4)}));
    // Nothing after the colon is one empty value, which differs from an attribute without values.
    EXPECT_EQ(anna.attributes[5].values, (Values{""}));
    const CLdifReader::SRecord& asa = reader.GetRecords()[1];
    // Both blank lines, 15 and 16, count in the number, but the second of them makes no empty
    // record.
    EXPECT_EQ(asa.nLine, 17);
    EXPECT_EQ(asa.strDN, "cn=\xc3\x85sa,c=SE");
    EXPECT_EQ(asa.attributes[0].values, (Values{"\xc3\x85sa"}));
}

TEST(LdifReader, ReadsEachKindOfChangeRecord)
{
    // The five records cover add, delete, modify and both spellings of a rename. The modify record
    // holds each operation, with and without values where that is allowed, and one value in
    // base64.
    const std::string text = "version: 1\n\n"
                             "dn: cn=New,c=SE\nchangetype: add\nobjectClass: person\ncn: New\nsn: N\n\n"
                             "dn: cn=Old,c=SE\nchangetype: delete\n\n"
                             "dn: cn=Anna,c=SE\nchangetype: modify\n"
                             "add: mail\nmail: a@example.org\nmail: anna@example.org\n-\n"
                             "delete: description\n-\n"
                             "delete: telephoneNumber\ntelephoneNumber: 1\n-\n"
                             "replace: sn\nsn:: QsOpcmc=\n-\n"
                             "replace: seeAlso\n\n"
                             "dn: cn=Bo,c=SE\nchangetype: modrdn\nnewrdn: cn=Bo Ek\ndeleteoldrdn: 1\n\n"
                             "dn: cn=Cy,c=SE\nchangetype: moddn\nnewrdn:: Y249w4U=\ndeleteoldrdn: 0\n"
                             "newsuperior: o=Folk,c=SE\n";
    CLdifReader reader;
    ASSERT_TRUE(reader.Read(text)) << reader.FormatError();
    const auto& records = reader.GetRecords();
    // Stops the test on a wrong count, since the lines below index the records directly.
    ASSERT_EQ(records.size(), 5u);

    EXPECT_EQ(records[0].kind, CLdifReader::kindAdd);
    EXPECT_EQ(records[0].attributes.size(), 3u);
    EXPECT_EQ(records[1].kind, CLdifReader::kindDelete);
    EXPECT_EQ(records[1].strDN, "cn=Old,c=SE");

    const auto& modify = records[2];
    EXPECT_EQ(modify.kind, CLdifReader::kindModify);
    EXPECT_EQ(modify.nLine, 12);
    ASSERT_EQ(modify.modifications.size(), 5u);
    EXPECT_EQ(modify.modifications[0].op, CLdifReader::modAdd);
    EXPECT_EQ(modify.modifications[0].attribute.values, (Values{"a@example.org", "anna@example.org"}));
    EXPECT_EQ(modify.modifications[1].op, CLdifReader::modDelete);
    // No values here means that the whole attribute goes, while the next change names the single
    // value "1" to delete. A caller must keep the two apart.
    EXPECT_TRUE(modify.modifications[1].attribute.values.empty());
    EXPECT_EQ(modify.modifications[2].attribute.values, (Values{"1"}));
    EXPECT_EQ(modify.modifications[3].op, CLdifReader::modReplace);
    EXPECT_EQ(modify.modifications[3].attribute.values, (Values{"B\xc3\xa9rg"}));
    // The last change may end with the record, without its "-".
    EXPECT_EQ(modify.modifications[4].attribute.strType, "seeAlso");
    EXPECT_TRUE(modify.modifications[4].attribute.values.empty());

    // "modrdn" and "moddn" both give this kind; the record does not tell which word the file used.
    EXPECT_EQ(records[3].kind, CLdifReader::kindRename);
    EXPECT_EQ(records[3].strNewRDN, "cn=Bo Ek");
    EXPECT_TRUE(records[3].bDeleteOldRDN);
    // Tells a record without newsuperior: from one that has it, so that a caller need not judge by
    // an empty strNewSuperior.
    EXPECT_FALSE(records[3].bNewSuperior);
    EXPECT_EQ(records[4].strNewRDN, "cn=\xc3\x85");
    EXPECT_FALSE(records[4].bDeleteOldRDN);
    EXPECT_TRUE(records[4].bNewSuperior);
    EXPECT_EQ(records[4].strNewSuperior, "o=Folk,c=SE");
}

TEST(LdifReader, KeepsNoRecordOfAnEarlierFileAfterAFault)
{
    CLdifReader reader;
    ASSERT_TRUE(reader.Read("dn: c=SE\nc: SE\n"));
    // The fault is in the second record, so the sound "c=NO" must go as well as the "c=SE" kept
    // from the earlier text.
    ASSERT_FALSE(reader.Read("dn: c=NO\nc: NO\n\ndn: c=DK\nc:< file:///x\n"));
    EXPECT_TRUE(reader.GetRecords().empty());
    ASSERT_TRUE(reader.Read("dn: c=FI\nc: FI\n"));
    EXPECT_EQ(Only(reader).strDN, "c=FI");
    // The line of the earlier fault, 5, must not survive a successful Read.
    EXPECT_EQ(reader.GetErrorLine(), 0);
}
