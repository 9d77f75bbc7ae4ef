/*
 * Checks how CEditForm handles rows whose values are bytes and not text. The first table decides
 * which rows are binary and what their box shows, which is sizes and not content. The second one
 * gives a row new bytes through SetBinaryValue, passes them to BuildChanges as the view does, and
 * compares the resulting delete and add lists. Rows are added by hand, so m_rows and m_modified
 * must grow together.
 */
#include "edit/CEditForm.h"
#include "support/CScopedCharset.h"
#include "unit/model/TestEntries.h"

#include "model/CEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const char* const kDN = "cn=Ann Keldorn,o=Tekra,c=SE";

// GoogleTest finds this overload through the namespace of the case types and prints a failing case
// by its name instead of its raw memory. The constraint keeps it away from types without a name
// member.
template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Copies the attributes into plain pairs of type and values, so that one comparison covers types,
// values and their order.
TestAttributes AttributesOf(const CEntry& list)
{
    TestAttributes attributes;
    for (const CAttribValues& attribute : list.m_attributes)
        attributes.emplace_back(attribute.m_strType,
                                std::vector<std::string>(attribute.m_values.begin(), attribute.m_values.end()));
    return attributes;
}

// A JPEG's first bytes, a zero byte among them.
const std::string kPhoto = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"s;
// The literal is split after \x20 because the "E" of "Exif" would otherwise be read as another hex
// digit. The suffix s keeps the zero bytes.
const std::string kOtherPhoto = "\xFF\xD8\xFF\xE1\x00\x20" "Exif\x00\x00"s;

// --- which rows are binary ------------------------------------------------

struct BinaryRowCase {
    const char* name;
    CCharset::Mode charset;
    EditMode mode;
    std::string type;
    TestAttributes stored;
    bool bBinary;
    std::string text;
};

class BinaryRowTest : public ::testing::TestWithParam<BinaryRowCase> {};

// The row's flag in m_modified is added beside the row, at the same index. The outputs start at
// values that no case expects, 0 and true, so an output left unset would show.
TEST_P(BinaryRowTest, ShowsTheSizesOfBytesAndNeverTheBytes)
{
    const BinaryRowCase& c = GetParam();
    const CScopedCharset charset(c.charset);
    const auto entry = MakeEntry(kDN, c.stored);
    CEditForm form(c.mode, *entry);
    form.m_rows.Add(c.type, c.type, "", false);
    form.m_modified.push_back(0);
    EXPECT_EQ(form.IsBinaryRow(0), c.bBinary);
    int lines = 0;
    bool bModified = true;
    EXPECT_EQ(form.InitialText(0, false, "", lines, bModified), c.text);
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(bModified);
}

// A type such as jpegPhoto makes its row binary even when it holds no value, and so does the
// option ";binary". A text type becomes binary by its value: a zero byte or bytes that are no
// UTF-8. A rename row stays text whatever the attribute holds, because it shows the name from kDN.
// Each value gives its own size, as in "(binary, 2 bytes), (binary, 1 byte)".
INSTANTIATE_TEST_SUITE_P(
    Forms, BinaryRowTest,
    ::testing::Values(
        BinaryRowCase{"PhotoBySyntax", CCharset::utf8, editModify, "jpegPhoto", {{"jpegPhoto", {kPhoto}}}, true,
                      "(binary, 11 bytes)"},
        BinaryRowCase{"TwoValues", CCharset::utf8, editModify, "userCertificate",
                      {{"userCertificate", {"\x30\x82"s, "\x30"s}}}, true, "(binary, 2 bytes), (binary, 1 byte)"},
        BinaryRowCase{"EmptyPhotoRowOfANewEntry", CCharset::utf8, editNew, "jpegPhoto", {}, true, ""},
        BinaryRowCase{"BinaryOption", CCharset::utf8, editModify, "description;binary",
                      {{"description;binary", {"ab"}}}, true, "(binary, 2 bytes)"},
        BinaryRowCase{"ZeroByteInText", CCharset::utf8, editModify, "description",
                      {{"description", {"a\0b"s}}}, true, "(binary, 3 bytes)"},
        BinaryRowCase{"BadUtf8", CCharset::utf8, editModify, "description", {{"description", {"\xC3\x28"}}}, true,
                      "(binary, 2 bytes)"},
        BinaryRowCase{"TextStaysText", CCharset::utf8, editModify, "description", {{"description", {"Sales"}}},
                      false, "Sales"},
        BinaryRowCase{"RenameRowsAreText", CCharset::utf8, editModifyRDN, "cn", {{"cn", {"Ann\0"s}}}, false,
                      "Ann Keldorn"}));

// --- what Update sends ------------------------------------------------------

struct BinaryChangeCase {
    const char* name;
    TestAttributes stored;
    std::string type;
    // The row's new value (a file's bytes, "" for Clear); none: the row was left alone.
    std::optional<std::string> value;
    // A type listed without values stands for deleting the whole attribute.
    TestAttributes deletes;
    TestAttributes adds;
    bool bChanged;
};

class BinaryChangesTest : public ::testing::TestWithParam<BinaryChangeCase> {};

TEST_P(BinaryChangesTest, SendsTheFilesBytesOrDeletesTheValue)
{
    const BinaryChangeCase& c = GetParam();
    // T.61 is chosen because text is converted in this mode; bytes that went through that
    // conversion would come out changed.
    const CScopedCharset charset(CCharset::t61);
    const auto entry = MakeEntry(kDN, c.stored);
    CEditForm form(editModify, *entry);
    form.m_rows.Add(c.type, c.type, "", false);
    form.m_modified.push_back(0);
    if (c.value)
        form.SetBinaryValue(0, *c.value);
    // SetBinaryValue marks the row even when the bytes are the same or empty. Whether anything is
    // sent is decided later, by comparing with the stored value.
    EXPECT_EQ(form.m_modified[0] != 0, c.value.has_value());
    // The form's texts as the view gives them: a binary row's bytes.
    const std::vector<std::string> texts{form.BinaryRowBytes(0)};
    CEntry deleteList;
    CEntry addList;
    // Starts as the opposite of the expected result, so that BuildChanges must set it.
    bool bChanged = !c.bChanged;
    form.BuildChanges(texts, deleteList, addList, bChanged);
    EXPECT_EQ(AttributesOf(deleteList), c.deletes);
    EXPECT_EQ(AttributesOf(addList), c.adds);
    EXPECT_EQ(bChanged, c.bChanged);
    EXPECT_EQ(AttributesOf(*entry), c.stored);
}

// For a photo or a certificate the delete list names the type alone: two certificates replaced by
// one give one delete without values and one add. An entry that had no photo gets just the add,
// and a cleared row just the delete. Bytes in a description are deleted by value, and "a\0b"
// against "A\0B" counts as a change although the letters differ just in case.
INSTANTIATE_TEST_SUITE_P(
    Forms, BinaryChangesTest,
    ::testing::Values(
        BinaryChangeCase{"LeftAlone", {{"jpegPhoto", {kPhoto}}}, "jpegPhoto", std::nullopt, {}, {}, false},
        // A photo has no equality rule: the whole attribute goes, the new bytes come.
        BinaryChangeCase{"ReplacedFromAFile", {{"jpegPhoto", {kPhoto}}}, "jpegPhoto", kOtherPhoto,
                         {{"jpegPhoto", {}}}, {{"jpegPhoto", {kOtherPhoto}}}, true},
        BinaryChangeCase{"TwoCertificatesReplacedByOne", {{"userCertificate", {"\x30\x01"s, "\x30\x02"s}}},
                         "userCertificate", "\x30\x03"s, {{"userCertificate", {}}},
                         {{"userCertificate", {"\x30\x03"s}}}, true},
        BinaryChangeCase{"ReplacedByTheSameBytes", {{"jpegPhoto", {kPhoto}}}, "jpegPhoto", kPhoto, {}, {}, false},
        BinaryChangeCase{"Cleared", {{"jpegPhoto", {kPhoto}}}, "jpegPhoto", ""s, {{"jpegPhoto", {}}}, {}, true},
        BinaryChangeCase{"FirstPhotoOfTheEntry", {}, "jpegPhoto", kPhoto, {}, {{"jpegPhoto", {kPhoto}}}, true},
        // A text type holding bytes keeps its equality rule; bytes that differ
        // only as letters' case would are different values.
        BinaryChangeCase{"BytesOfATextType", {{"description", {"a\0b"s}}}, "description", "A\0B"s,
                         {{"description", {"a\0b"s}}}, {{"description", {"A\0B"s}}}, true}));

} // namespace
