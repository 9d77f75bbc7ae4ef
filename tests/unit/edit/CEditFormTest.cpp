/*
 * Drives CEditForm, the logic behind the entry form, without a window. The tests follow a row's
 * way: InitialText fills its box from the entry, the name or a template, and the box texts then go
 * back through RowToAttribute and BuildChanges, or through BuildNewRDN for a rename. TakePassword
 * works on the lists that BuildChanges made. Rows, modified flags and box texts are parallel lists
 * joined by index, so they must be filled in the same order. Box texts are in the display
 * character set with CR LF between lines, while stored values are in the set chosen by CCharset.
 */
#include "edit/CEditForm.h"
#include "support/CScopedCharset.h"
#include "unit/model/TestEntries.h"

#include "model/CEntry.h"
#include "model/Charset.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each table names its cases.
template <typename Case>
    requires requires(const Case& c) { c.name; }
// GoogleTest calls this to show a failing case's parameter, so the name appears instead of a dump
// of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

struct Row {
    std::string name;
    // Chooses how the value is shown and sent, for example "PostalAddress" or "Password", compared
    // exactly with its case. Empty gives a plain text row.
    std::string syntax;
};

// The attribute name also serves as the label, and no row is mandatory. m_modified is left alone,
// so tests that reach BuildChanges or BuildNewRDN add their rows through AddChangeRows instead.
void AddRows(CEditForm& form, const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        form.m_rows.Add(row.name, row.name, row.syntax, false);
}

// Turns an entry's attributes into plain pairs, so that one EXPECT_EQ compares types, values and
// order, and a failure prints them.
TestAttributes AttributesOf(const CEntry& list)
{
    TestAttributes attributes;
    for (const CAttribValues& attribute : list.m_attributes)
        attributes.emplace_back(attribute.m_strType,
                                std::vector<std::string>(attribute.m_values.begin(), attribute.m_values.end()));
    return attributes;
}

// --- PostalToLines ---------------------------------------------------------

struct PostalCase {
    const char* name;
    std::string value;
    std::string text;
    // The number of lines is at least 1, even for an empty value, since a box needs one line.
    int count;
};

class PostalToLinesTest : public ::testing::TestWithParam<PostalCase> {};

TEST_P(PostalToLinesTest, GivesTheLinesAndTheirCount)
{
    const PostalCase& c = GetParam();
    // No result can be -1, so a count that was not set is noticed.
    int count = -1;
    EXPECT_EQ(CEditForm::PostalToLines(c.value, CEditForm::kPostalSeparator, count), c.text);
    EXPECT_EQ(count, c.count);
}

// The split works by position and does not look at what it drops. In "Box 12$ Town" the "$" stands
// at index 6: the characters at 5 and 7 go with it, leaving "Box 1" and "Town". In "Box 12 $Town"
// the blank and the "T" go, which leaves "own". Values therefore keep their content just when they
// are written with " $ ". Near either end of the value there may be no character to drop, and the
// cases there check that the split stays inside the string.
INSTANTIATE_TEST_SUITE_P(
    Values, PostalToLinesTest,
    ::testing::Values(PostalCase{"OneLine", "Storgatan 1", "Storgatan 1", 1},
                      PostalCase{"Empty", "", "", 1},
                      PostalCase{"TwoLines", "Storgatan 1 $ 111 22 Stockholm", "Storgatan 1\r\n111 22 Stockholm", 2},
                      PostalCase{"ThreeLines", "a $ b $ c", "a\r\nb\r\nc", 3},
                      // One character on each side of "$" goes with it.
                      PostalCase{"NoBlankBeforeCostsACharacter", "Box 12$ Town", "Box 1\r\nTown", 2},
                      PostalCase{"NoBlankAfterCostsACharacter", "Box 12 $Town", "Box 12\r\nown", 2},
                      PostalCase{"SeparatorAtTheEnd", "a $ ", "a", 2},
                      PostalCase{"SeparatorIsTheLastCharacter", "a $", "a", 2},
                      // An empty first line adds no line break, but still counts.
                      PostalCase{"SeparatorAtTheStart", "$ b", "b", 2},
                      PostalCase{"OneCharacterBeforeTheSeparator", "x$ b", "b", 2},
                      PostalCase{"EmptyLineInside", "a $ $ b", "a\r\n\r\nb", 3}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// --- InitialText -----------------------------------------------------------

struct InitialCase {
    const char* name;
    // Decides whether stored bytes are converted for display: in T.61, C8 75 is shown as the
    // single byte FC, while UTF-8 is shown as it is.
    CCharset::Mode charset;
    EditMode mode;
    std::string dn;
    TestAttributes attributes;
    Row row;
    int rowIndex; // the row asked for; the rows before it are plain
    // Says that the form was opened from a template. The default below counts just together with
    // this flag and with editNew.
    bool bFromTemplate;
    std::string templateDefault;
    std::string text;
    // The height the box needs, counting the blank lines between postal addresses.
    int lines;
    // True when the form itself filled the row with something the entry does not hold, so that it
    // is sent although the user typed nothing.
    bool bModified;
};

class InitialTextTest : public ::testing::TestWithParam<InitialCase> {};

// The charset is set before the entry is made, so that its name and values are read in the same
// set as the form uses. The two outputs start at values the case does not expect.
TEST_P(InitialTextTest, FillsTheRow)
{
    const InitialCase& c = GetParam();
    const CScopedCharset charset(c.charset);
    const auto entry = MakeEntry(c.dn, c.attributes);
    CEditForm form(c.mode, *entry);
    // The filler rows move the tested row to its index. That matters for a rename, where the row's
    // index picks the value within the RDN: row 1 of "cn=Ann Berg+uid=aberg" shows "aberg".
    for (int i = 0; i < c.rowIndex; ++i)
        form.m_rows.Add("cn", "Name", "", false);
    AddRows(form, {c.row});
    int lines = -1;
    bool bModified = !c.bModified;
    EXPECT_EQ(form.InitialText(c.rowIndex, c.bFromTemplate, c.templateDefault, lines, bModified), c.text);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(bModified, c.bModified);
}

// Its first value, "Alpha", is what the rename rows show and what the renames start from.
const char* const kDN = "cn=Alpha,o=VSK,c=SE";

// The sources have an order. A rename reads the DN and ignores the attribute, so "Alpha" wins over
// the stored "Other". Other modes take the entry's values first; a new entry without a value then
// takes the template's default, and just that last case marks the row as modified. For two postal
// addresses of 2 and 3 lines the count is 2 + 3 + 1 for the blank line between them, so 6. A
// postal default is split into lines in the same way as a stored value.
INSTANTIATE_TEST_SUITE_P(
    Rows, InitialTextTest,
    ::testing::Values(
        InitialCase{"TwoTelephoneNumbers", CCharset::utf8, editModify, kDN,
                    {{"telephoneNumber", {"+46 8 111", "+46 8 222"}}}, {"telephoneNumber", ""}, 0, false, "",
                    "+46 8 111\r\n+46 8 222", 2, false},
        InitialCase{"AttributeFoundIgnoringCase", CCharset::utf8, editModify, kDN, {{"Mail", {"a@vsk.se"}}},
                    {"mail", ""}, 0, false, "", "a@vsk.se", 1, false},
        InitialCase{"NoValues", CCharset::utf8, editModify, kDN, {}, {"mail", ""}, 0, false, "", "", 1, false},
        InitialCase{"OnePostalValue", CCharset::utf8, editModify, kDN, {{"postalAddress", {"Box 5 $ Taby"}}},
                    {"postalAddress", "PostalAddress"}, 0, false, "", "Box 5\r\nTaby", 2, false},
        // A blank line between addresses: their lines plus one.
        InitialCase{"TwoPostalValues", CCharset::utf8, editModify, kDN,
                    {{"postalAddress", {"A $ B", "C $ D $ E"}}}, {"postalAddress", "PostalAddress"}, 0, false, "",
                    "A\r\nB\r\n\r\nC\r\nD\r\nE", 6, false},
        InitialCase{"PostalSyntaxIsCaseSensitive", CCharset::utf8, editModify, kDN,
                    {{"postalAddress", {"A $ B"}}}, {"postalAddress", "postaladdress"}, 0, false, "", "A $ B", 1,
                    false},
        InitialCase{"ValuesInDisplayText", CCharset::t61, editModify, kDN, {{"sn", {"M\xC8uller"}}}, {"sn", ""},
                    0, false, "", "M\xFCller", 1, false},
        InitialCase{"TemplateDefaultMarksTheRow", CCharset::utf8, editNew, kDN, {}, {"description", ""}, 0, true,
                    "Staff", "Staff", 1, true},
        InitialCase{"EmptyTemplateDefault", CCharset::utf8, editNew, kDN, {}, {"description", ""}, 0, true, "",
                    "", 1, false},
        InitialCase{"PostalTemplateDefault", CCharset::utf8, editNew, kDN, {},
                    {"postalAddress", "PostalAddress"}, 0, true, "Box 5 $ Taby", "Box 5\r\nTaby", 2, true},
        // The value typed for the new entry's name comes before the default.
        InitialCase{"EntryValueBeforeTheDefault", CCharset::utf8, editNew, kDN, {{"cn", {"Alpha"}}}, {"cn", ""},
                    0, true, "Default", "Alpha", 1, false},
        InitialCase{"NewWithoutTemplate", CCharset::utf8, editNew, kDN, {}, {"description", ""}, 0, false,
                    "Staff", "", 1, false},
        InitialCase{"ModifyIgnoresTheTemplate", CCharset::utf8, editModify, kDN, {}, {"description", ""}, 0,
                    true, "Staff", "", 1, false},
        // Modify RDN shows the name's value, not the attribute's.
        InitialCase{"RdnValue", CCharset::utf8, editModifyRDN, kDN, {{"cn", {"Other"}}}, {"cn", ""}, 0, false, "",
                    "Alpha", 1, false},
        InitialCase{"RdnValueInQuotes", CCharset::utf8, editModifyRDN, "cn=\"Smith, John\",o=VSK,c=SE", {},
                    {"cn", ""}, 0, false, "", "Smith, John", 1, false},
        InitialCase{"RdnValueEscaped", CCharset::utf8, editModifyRDN, "cn=Smith\\2C John\\+1,o=VSK,c=SE", {},
                    {"cn", ""}, 0, false, "", "Smith, John+1", 1, false},
        InitialCase{"SecondValueOfAMultiValuedRdn", CCharset::utf8, editModifyRDN,
                    "cn=Ann Berg+uid=aberg,ou=Ekonomi,o=VSK,c=SE", {}, {"uid", ""}, 1, false, "", "aberg", 1,
                    false},
        InitialCase{"RdnValueInDisplayText", CCharset::t61, editModifyRDN, "cn=J\xC8org,o=VSK,c=SE", {},
                    {"cn", ""}, 0, false, "", "J\xF6rg", 1, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CEditFormTest, InitialLineCountStopsAtWhatTheRowCanHold)
{
    // 300 one-line values would need 300 lines, which is more than the limit of 255, so the result
    // shows the cap and not the count.
    std::vector<std::string> values(300, "x");
    const auto entry = MakeEntry(kDN, {{"description", values}});
    CEditForm form(editModify, *entry);
    AddRows(form, {{"description", ""}});
    int lines = 0;
    bool bModified = true;
    // Just the line count matters here, so the returned text is not looked at.
    form.InitialText(0, false, "", lines, bModified);
    EXPECT_EQ(lines, 255);
}

// --- Header ----------------------------------------------------------------

TEST(CEditFormTest, HeaderNamesTheOperationAndTheEntryValuesOnly)
{
    // T.61 is used so that the header must convert the name: C8 6F in the DN appears as the single
    // byte F6.
    const CScopedCharset charset(CCharset::t61);
    const auto entry = MakeEntry("cn=J\xC8org+uid=j,ou=Sales\\, North,o=VSK,c=SE");
    // The attribute types are dropped and the levels joined by ", ", while two values of one RDN
    // are joined by "+ ". Escapes are undone as well, so "Sales\, North" reads like two levels.
    // The header is for reading and cannot be parsed back into a DN.
    EXPECT_EQ(CEditForm(editModifyRDN, *entry).Header(), "Modify RDN: J\xF6rg+ j, Sales, North, VSK, SE");
    EXPECT_EQ(CEditForm(editModify, *entry).Header(), "Modify Entry: J\xF6rg+ j, Sales, North, VSK, SE");
    EXPECT_EQ(CEditForm(editNew, *entry).Header(), "New Entry: J\xF6rg+ j, Sales, North, VSK, SE");
}

// --- CheckMandatoryRows ----------------------------------------------------

struct MandatoryRow {
    // The text beside the box; the message names this and not the attribute type.
    std::string label;
    bool bMandatory;
    std::string text;
};

struct MandatoryCase {
    const char* name;
    std::vector<MandatoryRow> rows;
    // Empty when nothing is lacking, which is how a caller knows that the form may be sent.
    std::string message;
    // Index of the first empty mandatory row, or -1 when there is none.
    int firstRow;
};

class CheckMandatoryRowsTest : public ::testing::TestWithParam<MandatoryCase> {};

TEST_P(CheckMandatoryRowsTest, NamesTheEmptyMandatoryRows)
{
    const MandatoryCase& c = GetParam();
    const auto entry = MakeEntry(kDN);
    CEditForm form(editNew, *entry);
    std::vector<std::string> texts;
    for (const MandatoryRow& row : c.rows) {
        // All rows get the same type "a", so a message that used the type in place of the label
        // would fail.
        form.m_rows.Add("a", row.label, "", row.bMandatory);
        texts.push_back(row.text);
    }
    // 99 is no row of any case, so the call must also write the -1 of a complete form.
    int firstRow = 99;
    EXPECT_EQ(form.CheckMandatoryRows(texts, firstRow), c.message);
    EXPECT_EQ(firstRow, c.firstRow);
}

// In the first case rows 1 and 3 are mandatory and empty, and row 2 is empty but optional. The
// message therefore names Surname and Phone, and the first row is 1. Just a text of length zero
// counts as empty: a blank or a lone line break passes.
INSTANTIATE_TEST_SUITE_P(
    Forms, CheckMandatoryRowsTest,
    ::testing::Values(
        MandatoryCase{"TwoEmptyMandatoryRows",
                      {{"Name", true, "Alpha"}, {"Surname", true, ""}, {"Notes", false, ""}, {"Phone", true, ""}},
                      "You must fill in: Surname, Phone",
                      1},
        MandatoryCase{"OneEmptyMandatoryRow", {{"Name", true, ""}, {"Phone", false, ""}}, "You must fill in: Name", 0},
        MandatoryCase{"AllFilled", {{"Name", true, "Alpha"}, {"Phone", false, ""}}, "", -1},
        // Blanks are text.
        MandatoryCase{"BlanksCountAsText", {{"Name", true, " "}, {"Phone", true, "\r\n"}}, "", -1},
        MandatoryCase{"NoRows", {}, "", -1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// --- RowToAttribute --------------------------------------------------------

struct RowCase {
    const char* name;
    CCharset::Mode charset;
    std::string syntax;
    // What the box holds, in the display character set, with CR LF between its lines.
    std::string text;
    // In the stored character set; empty when the attribute is expected without values.
    std::vector<std::string> values;
};

class RowToAttributeTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowToAttributeTest, GivesTheBoxLinesAsValues)
{
    const RowCase& c = GetParam();
    const CScopedCharset charset(c.charset);
    const auto entry = MakeEntry(kDN);
    CEditForm form(editModify, *entry);
    // A plain row stands before the tested one, so that the test also shows that the index picks
    // the right name and syntax, and that a second call appends to the list and keeps what it
    // holds.
    AddRows(form, {{"cn", ""}, {"postalAddress", c.syntax}});
    CEntry addList;
    form.RowToAttribute(0, "Alpha", addList);
    form.RowToAttribute(1, c.text, addList);
    EXPECT_EQ(AttributesOf(addList), (TestAttributes{{"cn", {"Alpha"}}, {"postalAddress", c.values}}));
}

// The opposite way to InitialText. In a plain row each line that is not empty becomes a value. In
// a postal row the lines are joined by " $ " and an empty line ends the address, so "A, B, empty
// line, C, D" gives "A $ B" and "C $ D". Several empty lines in a row, or some at the ends, make
// no empty address. In T.61 the accent goes before its letter: E5 becomes CA 61. The split
// literals keep the "b" and "a" that follow from being read as hex digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, RowToAttributeTest,
    ::testing::Values(
        RowCase{"OneLine", CCharset::utf8, "", "a", {"a"}},
        RowCase{"TwoLines", CCharset::utf8, "", "a\r\nb", {"a", "b"}},
        RowCase{"EmptyLinesAreDropped", CCharset::utf8, "", "\r\na\r\n\r\nb\r\n", {"a", "b"}},
        RowCase{"BlanksAreAValue", CCharset::utf8, "", " \r\nb", {" ", "b"}},
        // A cleared box still gives the attribute, without values.
        RowCase{"EmptyBox", CCharset::utf8, "", "", {}},
        RowCase{"DisplayTextBecomesT61", CCharset::t61, "", "J\xF6rg\r\nM\xFCller", {"J\xC8org", "M\xC8uller"}},
        RowCase{"Utf8StaysAsTyped", CCharset::utf8, "", "J\xC3\xB6rg", {"J\xC3\xB6rg"}},
        RowCase{"PostalLinesJoin", CCharset::utf8, "PostalAddress", "Storgatan 1\r\nStockholm",
                {"Storgatan 1 $ Stockholm"}},
        RowCase{"BlankLineSeparatesAddresses", CCharset::utf8, "PostalAddress", "A\r\nB\r\n\r\nC\r\nD",
                {"A $ B", "C $ D"}},
        RowCase{"PostalEmptyLinesAtTheEnds", CCharset::utf8, "PostalAddress", "\r\n\r\nA\r\n\r\n", {"A"}},
        RowCase{"PostalSeveralBlankLines", CCharset::utf8, "PostalAddress", "A\r\n\r\n\r\nB", {"A", "B"}},
        RowCase{"PostalEmptyBox", CCharset::utf8, "PostalAddress", "", {}},
        RowCase{"PostalInT61", CCharset::t61, "PostalAddress", "Gr\xF6na 1\r\nT\xE5" "by",
                {"Gr\xC8ona 1 $ T\xCA" "aby"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// --- BuildChanges ----------------------------------------------------------

struct ChangeRow {
    Row row;
    // Stands for the user having touched the box. BuildChanges passes over rows without it, which
    // matters when the shown text cannot give the stored value back: "Box 12$ Town" is shown
    // without its "2", and sending that row would lose it.
    bool bModified;
    std::string text;
};

// Adds the rows to the form, each marked modified or not, and gives the
// texts of their boxes.
std::vector<std::string> AddChangeRows(CEditForm& form, const std::vector<ChangeRow>& rows)
{
    // Rows, flags and returned texts grow in the same loop, so that index i means the same row in
    // all three. Every row needs its flag, also when it is 0.
    std::vector<std::string> texts;
    for (const ChangeRow& row : rows) {
        AddRows(form, {row.row});
        form.m_modified.push_back(row.bModified ? 1 : 0);
        texts.push_back(row.text);
    }
    return texts;
}

struct ChangesCase {
    const char* name;
    CCharset::Mode charset;
    EditMode mode;
    // What the entry holds before the edit. It is also the expected state afterwards, since the
    // changes go into separate lists.
    TestAttributes stored;
    std::vector<ChangeRow> rows;
    // Values to remove. A type listed without values removes the whole attribute.
    TestAttributes deletes;
    TestAttributes adds;
    // False when both lists come out empty, even if a row was marked as modified.
    bool bChanged;
};

class BuildChangesTest : public ::testing::TestWithParam<ChangesCase> {};

TEST_P(BuildChangesTest, SendsOnlyWhatTheUserChanged)
{
    const ChangesCase& c = GetParam();
    const CScopedCharset charset(c.charset);
    const auto entry = MakeEntry(kDN, c.stored);
    CEditForm form(c.mode, *entry);
    // Must come before BuildChanges, which pairs each text with the row of the same index.
    const std::vector<std::string> texts = AddChangeRows(form, c.rows);
    CEntry deleteList;
    CEntry addList;
    // Set to the opposite of the expected result, so that the call has to write it.
    bool bChanged = !c.bChanged;
    form.BuildChanges(texts, deleteList, addList, bChanged);
    EXPECT_EQ(AttributesOf(deleteList), c.deletes);
    EXPECT_EQ(AttributesOf(addList), c.adds);
    EXPECT_EQ(bChanged, c.bChanged);
    // The entry itself is left as it was.
    EXPECT_EQ(AttributesOf(*entry), c.stored);
}

const Row kPhone{"telephoneNumber", ""};
const Row kMail{"mail", ""};
const Row kPostal{"postalAddress", "PostalAddress"};

// A touched row's lines are compared with the stored values: those just in the entry are deleted,
// those just in the box are added. With "+46 8 111" and "+46 8 222" stored and the first left in
// the box, the second alone is deleted. Values that differ just in case are equal for mail, sn and
// the like, but not for a password. Binary rows are compared as bytes and replaced whole. An
// attribute with nothing left to send drops out of the lists, and the delete list uses the row's
// spelling of the type.
INSTANTIATE_TEST_SUITE_P(
    Forms, BuildChangesTest,
    ::testing::Values(
        ChangesCase{"SecondTelephoneNumberDeleted", CCharset::utf8, editModify,
                    {{"telephoneNumber", {"+46 8 111", "+46 8 222"}}}, {{kPhone, true, "+46 8 111"}},
                    {{"telephoneNumber", {"+46 8 222"}}}, {}, true},
        ChangesCase{"MailValueAdded", CCharset::utf8, editModify, {{"mail", {"a@vsk.se"}}},
                    {{kMail, true, "a@vsk.se\r\nb@vsk.se"}}, {}, {{"mail", {"b@vsk.se"}}}, true},
        ChangesCase{"NewAttribute", CCharset::utf8, editModify, {{"mail", {"a@vsk.se"}}},
                    {{kMail, false, "a@vsk.se"}, {kPhone, true, "+46 8 111"}}, {},
                    {{"telephoneNumber", {"+46 8 111"}}}, true},
        ChangesCase{"ValueReplaced", CCharset::utf8, editModify, {{"mail", {"a@vsk.se"}}},
                    {{kMail, true, "b@vsk.se"}}, {{"mail", {"a@vsk.se"}}}, {{"mail", {"b@vsk.se"}}}, true},
        // Shown differently from the stored value, but not touched.
        ChangesCase{"UntouchedRowIsNotSent", CCharset::utf8, editModify,
                    {{"postalAddress", {"Box 12$ Town"}}, {"mail", {"a@vsk.se"}}},
                    {{kPostal, false, "Box 1\r\nTown"}, {kMail, false, "a@vsk.se"}}, {}, {}, false},
        ChangesCase{"TouchedButUnchanged", CCharset::utf8, editModify,
                    {{"telephoneNumber", {"+46 8 111", "+46 8 222"}}},
                    {{kPhone, true, "+46 8 111\r\n+46 8 222\r\n"}}, {}, {}, false},
        ChangesCase{"ClearedBoxDeletesAllValues", CCharset::utf8, editModify,
                    {{"telephoneNumber", {"+46 8 111", "+46 8 222"}}}, {{kPhone, true, ""}},
                    {{"telephoneNumber", {"+46 8 111", "+46 8 222"}}}, {}, true},
        ChangesCase{"CaseOnlyDifferenceKeepsTheValue", CCharset::utf8, editModify, {{"mail", {"Erik@VSK.se"}}},
                    {{kMail, true, "erik@vsk.se"}}, {}, {}, false},
        // A password is another one when only its case differs.
        ChangesCase{"PasswordInOtherCaseIsChanged", CCharset::utf8, editModify, {{"userPassword", {"secret"}}},
                    {{{"userPassword", "Password"}, true, "SECRET"}}, {{"userPassword", {"secret"}}},
                    {{"userPassword", {"SECRET"}}}, true},
        // A binary row's bytes go as they are, in either set; a changed one
        // replaces the whole attribute, which has no equality rule.
        ChangesCase{"BinaryRowReplacesTheAttribute", CCharset::t61, editModify,
                    {{"jpegPhoto", {std::string("\xFF\xD8\0\r\n", 5)}}},
                    {{{"jpegPhoto", "jpeg:file"}, true, std::string("\xFF\xD9\0\r\n\xC8", 6)}},
                    {{"jpegPhoto", {}}}, {{"jpegPhoto", {std::string("\xFF\xD9\0\r\n\xC8", 6)}}}, true},
        ChangesCase{"BinaryRowAddedToAnEntryWithout", CCharset::utf8, editModify, {{"sn", {"Ek"}}},
                    {{{"userCertificate;binary", ""}, true, std::string("0\x82\0\x01", 4)}}, {},
                    {{"userCertificate;binary", {std::string("0\x82\0\x01", 4)}}}, true},
        ChangesCase{"ClearedBinaryRowDeletesTheAttribute", CCharset::t61, editModify,
                    {{"jpegPhoto", {std::string("\xFF\xD8\0", 3)}}}, {{{"jpegPhoto", "jpeg:file"}, true, ""}},
                    {{"jpegPhoto", {}}}, {}, true},
        ChangesCase{"UnchangedBinaryRowSendsNothing", CCharset::t61, editModify,
                    {{"jpegPhoto", {std::string("\xFF\xD8\0", 3)}}},
                    {{{"jpegPhoto", "jpeg:file"}, true, std::string("\xFF\xD8\0", 3)}}, {}, {}, false},
        ChangesCase{"CaseOnlyDifferenceInT61", CCharset::t61, editModify, {{"sn", {"M\xC8uller"}}},
                    {{{"sn", ""}, true, "m\xDCLLER"}}, {}, {}, false},
        ChangesCase{"TypedValueGoesAsT61", CCharset::t61, editModify, {{"sn", {"M\xC8uller"}}},
                    {{{"sn", ""}, true, "M\xFCller\r\nJ\xF6rg"}}, {}, {{"sn", {"J\xC8org"}}}, true},
        // The delete attribute is named as the row names it.
        ChangesCase{"StoredNameInOtherCase", CCharset::utf8, editModify, {{"TelephoneNumber", {"1", "2"}}},
                    {{kPhone, true, "2"}}, {{"telephoneNumber", {"1"}}}, {}, true},
        ChangesCase{"PostalAddressAdded", CCharset::utf8, editModify, {{"postalAddress", {"Storgatan 1 $ Stockholm"}}},
                    {{kPostal, true, "Storgatan 1\r\nStockholm\r\n\r\nBox 5\r\nTaby"}}, {},
                    {{"postalAddress", {"Box 5 $ Taby"}}}, true},
        ChangesCase{"PostalAddressChanged", CCharset::utf8, editModify,
                    {{"postalAddress", {"Storgatan 1 $ Stockholm"}}}, {{kPostal, true, "Storgatan 2\r\nStockholm"}},
                    {{"postalAddress", {"Storgatan 1 $ Stockholm"}}}, {{"postalAddress", {"Storgatan 2 $ Stockholm"}}},
                    true},
        ChangesCase{"EmptyAddAttributesGo", CCharset::utf8, editModify, {{"mail", {"a@vsk.se"}}, {"sn", {"Ek"}}},
                    {{kMail, true, "a@vsk.se"}, {kPhone, true, "1"}, {{"sn", ""}, true, "Ek"}}, {},
                    {{"telephoneNumber", {"1"}}}, true},
        // The skeleton of a new entry holds the typed name; a template default
        // marks its row, the untouched name row stays out.
        ChangesCase{"NewWithTemplateDefault", CCharset::utf8, editNew,
                    {{"objectClass", {"top", "person"}}, {"cn", {"Alpha"}}},
                    {{{"cn", ""}, false, "Alpha"}, {{"description", ""}, true, "Staff"}, {kMail, false, ""}}, {},
                    {{"description", {"Staff"}}}, true},
        ChangesCase{"NothingModified", CCharset::utf8, editNew, {{"cn", {"Alpha"}}}, {{{"cn", ""}, false, "Beta"}},
                    {}, {}, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// --- BuildNewRDN -----------------------------------------------------------

struct RdnCase {
    const char* name;
    CCharset::Mode charset;
    std::string dn;
    // One row for each value of the RDN, in the order they have there.
    std::vector<ChangeRow> rows;
    // The new first part of the name, with its special characters escaped. Several values are
    // joined by " + ".
    std::string newRDN;
    // The whole new name. Here the values are joined by "+ ", and the parent levels keep their
    // stored spelling and escapes.
    std::string newDN;
    // True when a row is marked as modified or when its text differs from the stored value; either
    // one is enough.
    bool bChanged;
};

class BuildNewRDNTest : public ::testing::TestWithParam<RdnCase> {};

// Besides the two strings, this checks that the new name can be parsed again, which fails when a
// typed special character went in without its escape.
TEST_P(BuildNewRDNTest, GivesTheNewNameInRequestForm)
{
    const RdnCase& c = GetParam();
    const CScopedCharset charset(c.charset);
    const auto entry = MakeEntry(c.dn);
    CEditForm form(editModifyRDN, *entry);
    const std::vector<std::string> texts = AddChangeRows(form, c.rows);
    std::string shownValues;
    // Builds what the leaf must show after parsing: the typed texts in the stored character set,
    // joined by "+ " as Format joins them. For "Ann Bergh" and "aberg" that is "Ann Bergh+ aberg".
    for (const std::string& text : texts)
        shownValues += (shownValues.empty() ? "" : "+ ") + AnsiToT61(text);
    // Taken before the call, to show at the end that building the new name left the entry's own DN
    // alone.
    const std::string before = entry->m_dn.Format(1);
    // Both names must be written even when nothing changed, so they start with a text that no case
    // expects.
    std::string newRDN = "old";
    std::string newDN = "old";
    bool bChanged = !c.bChanged;
    form.BuildNewRDN(texts, newRDN, newDN, bChanged);
    EXPECT_EQ(newRDN, c.newRDN);
    EXPECT_EQ(newDN, c.newDN);
    EXPECT_EQ(bChanged, c.bChanged);
    // The new name reads back as the same levels, its leaf holding the
    // typed values exactly.
    CDN parsed;
    parsed.Parse(newDN);
    // An unescaped comma in a typed value would add a level. The test stops here on a wrong count,
    // because the leaf is picked by index next.
    ASSERT_EQ(parsed.GetSize(), entry->m_dn.GetSize());
    // The leaf is the last level, although it comes first in the written name. An unescaped "+" in
    // a typed value would show here as one value too many.
    EXPECT_EQ(parsed[parsed.GetSize() - 1].m_values.size(), c.rows.size());
    EXPECT_EQ(parsed.Format(parsed.GetSize(), false, ", "), shownValues);
    EXPECT_EQ(entry->m_dn.Format(1), before);
}

// "TypedBackTheSame" is a change because the row is marked, and "CaseOnlyIsAChange" because the
// text differs, though that row is not marked. A stored "Smith\2C John" or a quoted "Smith, John"
// is compared by its decoded value, so it is unchanged, yet it is written with a backslash. In "#1
// a+b " three characters need an escape: the "#" at the start, the "+", and the blank at the end.
INSTANTIATE_TEST_SUITE_P(
    Names, BuildNewRDNTest,
    ::testing::Values(
        RdnCase{"Renamed", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, true, "Beta"}}, "cn=Beta",
                "cn=Beta,o=VSK,c=SE", true},
        RdnCase{"Unchanged", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, false, "Alpha"}}, "cn=Alpha",
                "cn=Alpha,o=VSK,c=SE", false},
        RdnCase{"TypedBackTheSame", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, true, "Alpha"}},
                "cn=Alpha", "cn=Alpha,o=VSK,c=SE", true},
        RdnCase{"CaseOnlyIsAChange", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, false, "alpha"}},
                "cn=alpha", "cn=alpha,o=VSK,c=SE", true},
        RdnCase{"ValueNeedsEscapes", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, true, "Smith, John"}},
                "cn=Smith\\, John", "cn=Smith\\, John,o=VSK,c=SE", true},
        RdnCase{"EscapesAtTheEnds", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, true, "#1 a+b "}},
                "cn=\\#1 a\\+b\\ ", "cn=\\#1 a\\+b\\ ,o=VSK,c=SE", true},
        // Stored escaped or quoted, shown and compared as written by the person.
        RdnCase{"StoredEscapedUnchanged", CCharset::utf8, "cn=Smith\\2C John,o=VSK,c=SE",
                {{{"cn", ""}, false, "Smith, John"}}, "cn=Smith\\, John", "cn=Smith\\, John,o=VSK,c=SE", false},
        RdnCase{"StoredQuotedUnchanged", CCharset::utf8, "cn=\"Smith, John\",o=VSK,c=SE",
                {{{"cn", ""}, false, "Smith, John"}}, "cn=Smith\\, John", "cn=Smith\\, John,o=VSK,c=SE", false},
        // The parents go as the server wrote them.
        RdnCase{"ParentHoldsAComma", CCharset::utf8, "cn=Alpha,ou=Sales\\, North,o=VSK,c=SE",
                {{{"cn", ""}, true, "Beta"}}, "cn=Beta", "cn=Beta,ou=Sales\\, North,o=VSK,c=SE", true},
        RdnCase{"MultiValuedRdn", CCharset::utf8, "cn=Ann Berg+uid=aberg,ou=Ekonomi,o=VSK,c=SE",
                {{{"cn", ""}, true, "Ann Bergh"}, {{"uid", ""}, false, "aberg"}}, "cn=Ann Bergh + uid=aberg",
                "cn=Ann Bergh+ uid=aberg,ou=Ekonomi,o=VSK,c=SE", true},
        RdnCase{"MultiValuedRdnUnchanged", CCharset::utf8, "cn=Ann Berg+uid=aberg,ou=Ekonomi,o=VSK,c=SE",
                {{{"cn", ""}, false, "Ann Berg"}, {{"uid", ""}, false, "aberg"}}, "cn=Ann Berg + uid=aberg",
                "cn=Ann Berg+ uid=aberg,ou=Ekonomi,o=VSK,c=SE", false},
        RdnCase{"TypedTextBecomesT61", CCharset::t61, "cn=J\xC8org,o=VSK,c=SE", {{{"cn", ""}, true, "J\xF6rgen"}},
                "cn=J\xC8orgen", "cn=J\xC8orgen,o=VSK,c=SE", true},
        RdnCase{"T61Unchanged", CCharset::t61, "cn=J\xC8org,o=VSK,c=SE", {{{"cn", ""}, false, "J\xF6rg"}},
                "cn=J\xC8org", "cn=J\xC8org,o=VSK,c=SE", false},
        RdnCase{"Utf8", CCharset::utf8, "cn=Alpha,o=VSK,c=SE", {{{"cn", ""}, true, "\xC3\x85sa Ek"}},
                "cn=\xC3\x85sa Ek", "cn=\xC3\x85sa Ek,o=VSK,c=SE", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// --- TakePassword ----------------------------------------------------------

struct PasswordCase {
    const char* name;
    std::vector<ChangeRow> rows;
    bool bTaken;
    // Stays "unset", the value given before the call, when no password is taken.
    std::string password;
    TestAttributes deletes; // left after the password went
    TestAttributes adds;
};

class TakePasswordTest : public ::testing::TestWithParam<PasswordCase> {};

// A new password must leave both lists, since the caller gets it separately. The old value goes
// from the delete list and the new one from the add list, while changes to other attributes stay.
TEST_P(TakePasswordTest, TakesTheNewPasswordOutOfTheLists)
{
    const PasswordCase& c = GetParam();
    // The entry has two attributes that can be shown as password rows, so that the cases can tell
    // which of them is taken.
    const auto entry =
        MakeEntry(kDN, {{"userPassword", {"{SSHA}old"}}, {"mail", {"a@vsk.se"}}, {"pinCode", {"{SSHA}pin"}}});
    CEditForm form(editModify, *entry);
    const std::vector<std::string> texts = AddChangeRows(form, c.rows);
    CEntry deleteList;
    CEntry addList;
    bool bChanged = false;
    // Must run first: TakePassword looks for the password in the lists that this call fills.
    form.BuildChanges(texts, deleteList, addList, bChanged);
    std::string password = "unset";
    EXPECT_EQ(form.TakePassword(deleteList, addList, password), c.bTaken);
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(AttributesOf(deleteList), c.deletes);
    EXPECT_EQ(AttributesOf(addList), c.adds);
}

const Row kPassword{"userPassword", "Password"};
const Row kPin{"pinCode", "Password"};

// The first password row with a new value is taken, and just that one. With "secret" and "1234"
// both typed, "secret" is taken and pinCode stays in the lists as an ordinary change. A cleared
// row has no new value, so it is passed over: its delete stays, and "1234" is taken from the next
// row together with the delete of the old pin. An untouched row never reached the lists, so
// nothing is taken from it.
INSTANTIATE_TEST_SUITE_P(
    Forms, TakePasswordTest,
    ::testing::Values(
        PasswordCase{"NewPassword",
                     {{kMail, true, "b@vsk.se"}, {kPassword, true, "secret"}},
                     true,
                     "secret",
                     {{"mail", {"a@vsk.se"}}},
                     {{"mail", {"b@vsk.se"}}}},
        // A cleared box deletes the password as any other value.
        PasswordCase{"ClearedPassword",
                     {{kPassword, true, ""}},
                     false,
                     "unset",
                     {{"userPassword", {"{SSHA}old"}}},
                     {}},
        PasswordCase{"UntouchedPassword", {{kPassword, false, "{SSHA}old"}, {kMail, true, "b@vsk.se"}}, false, "unset",
                     {{"mail", {"a@vsk.se"}}}, {{"mail", {"b@vsk.se"}}}},
        // Only the syntax word "Password", exactly, makes a password row.
        PasswordCase{"OtherSyntaxIsAValue",
                     {{{"userPassword", "password"}, true, "secret"}},
                     false,
                     "unset",
                     {{"userPassword", {"{SSHA}old"}}},
                     {{"userPassword", {"secret"}}}},
        PasswordCase{"FirstPasswordRowWins",
                     {{kPassword, true, "secret"}, {kPin, true, "1234"}},
                     true,
                     "secret",
                     {{"pinCode", {"{SSHA}pin"}}},
                     {{"pinCode", {"1234"}}}},
        PasswordCase{"ClearedRowGivesWayToTheNext",
                     {{kPassword, true, ""}, {kPin, true, "1234"}},
                     true,
                     "1234",
                     {{"userPassword", {"{SSHA}old"}}},
                     {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
