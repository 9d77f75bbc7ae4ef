/*
 * Checks how the editing configuration is read from edattr.cfg, quorobj.cfg and templ.cfg, and how
 * it answers questions about attributes and entry types. Names in these files are looked up in an
 * attribute table, which supplies the stored name, label and syntax. The format tests pass text
 * straight to the parsers and compare the result, turned into short strings by the Describe
 * functions. The file tests go through QUOR_CONFIG_DIR and cover missing files, repeated reads and
 * line ends. The last group reads the files in the source tree and checks that they agree with
 * each other and with the sample directory.
 */
#include "edit/CAttributeTable.h"
#include "edit/CEditConfig.h"
#include "edit/CEditRowList.h"
#include "support/CScopedCharset.h"
#include "unit/doc/ScopedConfigDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

// An attribute table as attrib.cfg gives it, with its three parallel lists.
struct TableLists {
    // Item k of each list describes the same attribute, so the three must have equal length. A
    // name may be a pair such as "surname,sn"; either half finds the row, and the part after the
    // comma is what gets stored.
    std::vector<std::string> names;
    std::vector<std::string> labels;
    std::vector<std::string> syntaxes;
};

// Eight attributes. Names such as fax and pager are left out on purpose of this table, because the
// cases below use them as unknown names; adding them here would change the expected results.
TableLists TestTableLists()
{
    return {{"objectClass", "commonName,cn", "surname,sn", "telephoneNumber", "mail", "postalAddress",
             "organizationalUnitName,ou", "userPassword"},
            {"Object class", "Name", "Surname", "Telephone", "E-mail", "Postal address", "Department", "Password"},
            {"ObjectClass", "CaseIgnoreString", "CaseIgnoreString", "TelephoneNumber", "IA5String",
             "PostalAddress", "CaseIgnoreString", "Password"}};
}

// The lists outlive the table that refers to them.
class TableHolder {
public:
    explicit TableHolder(TableLists lists) : m_lists(std::move(lists)) {}
    const CAttributeTable& Table() const { return m_table; }

private:
    // Must stay before m_table: members are initialised in the order of declaration and destroyed
    // in reverse, so the lists exist before the table is built on them and are still there when it
    // goes.
    TableLists m_lists;
    CAttributeTable m_table {m_lists.names, m_lists.labels, m_lists.syntaxes};
};

// The separator is added only once there is text before it. No items give an empty string, and an
// empty first item leaves no separator: "" and "top" joined with a comma give "top".
std::string Join(const std::vector<std::string>& items, const char* separator)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : separator) + item;
    return joined;
}

// "sn person* organizationalPerson": the attribute and its classes, "*"
// after a mandatory one.
std::string Describe(const CEditableAttrDef& def)
{
    std::string text = def.m_strName;
    // The flags run parallel to the classes. An attribute without classes is described by its name
    // alone, as in "mail".
    for (std::size_t k = 0; k < def.m_objectClasses.size(); ++k)
        text += " " + def.m_objectClasses[k] + (def.m_mandatory[k] ? "*" : "");
    return text;
}

// "Person|cn:Name|top,person".
std::string Describe(const CEntryTypeDef& type)
{
    std::vector<std::string> naming;
    for (std::size_t k = 0; k < type.m_namingAttrs.size(); ++k)
        naming.push_back(type.m_namingAttrs[k] + ":" + type.m_namingLabels[k]);
    // Both bars are written even when a list is empty, so a type with neither naming attributes
    // nor classes reads "P||".
    return type.m_strName + "|" + Join(naming, " ") + "|" + Join(type.m_objectClasses, ",");
}

// "sn*" per row, "*" for a mandatory one.
std::vector<std::string> Describe(const CEditRowList& rows)
{
    std::vector<std::string> text;
    for (int i = 0; i < rows.GetSize(); ++i)
        text.push_back(rows.m_names[i] + (rows.m_mandatory[i] ? "*" : ""));
    return text;
}

// The element type picks the Describe overload, so one function serves both attribute records and
// entry types. Each pointer is dereferenced, so none may be null. The order of the definitions is
// kept, which lets the tests check file order too.
template <class Def>
std::vector<std::string> DescribeAll(const std::vector<std::unique_ptr<Def>>& defs)
{
    std::vector<std::string> text;
    for (const auto& def : defs)
        text.push_back(Describe(*def));
    return text;
}

// Builds tokens longer than the 99 characters that the parsers keep of one.
std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

} // namespace

// edattr.cfg ---------------------------------------------------------------

struct EdattrCase {
    // The name must be unique in the suite, as it becomes part of the test name; records holds one
    // Describe string for each record, in file order.
    const char* name;
    friend void PrintTo(const EdattrCase& c, std::ostream* os) { *os << c.name; }
    std::string data;
    std::vector<std::string> records;
};

class EdattrFormat : public ::testing::TestWithParam<EdattrCase> {};

// Parses the text directly, without a file, and compares all the records at once, so a dropped or
// an extra record fails as well as a wrong one.
TEST_P(EdattrFormat, ReadsTheRecords)
{
    const CScopedCharset charset(CCharset::utf8);
    const TableHolder table(TestTableLists());
    CEditConfig config;
    config.ParseEditableAttrs(GetParam().data, table.Table());
    EXPECT_EQ(DescribeAll(config.m_editableAttrs), GetParam().records);
}

// A record is an attribute and its classes, over several lines if need be, and ends at a blank
// line or at ENDLIST. Reading goes on right behind ENDLIST, where a blank line ends the file and
// "#" no longer opens a comment: "# note cn" is then a record of the unknown attribute "#", which
// swallows "sn person" up to the blank line. An unknown attribute is dropped with its classes. A
// class of 120 characters keeps 99 and loses the rest, which does not become a second class.
INSTANTIATE_TEST_SUITE_P(
    Records, EdattrFormat,
    ::testing::Values(
        EdattrCase{"blank_line_and_endlist_end_records",
                   "telephoneNumber person* organizationalPerson\n\nmail person ENDLIST\n",
                   {"telephoneNumber person* organizationalPerson", "mail person"}},
        EdattrCase{"token_after_endlist_is_read_directly", "mail person ENDLIST sn person\n\n",
                   {"mail person", "sn person"}},
        EdattrCase{"next_line_after_endlist_starts_a_record", "mail person ENDLIST\nsn person\n",
                   {"mail person", "sn person"}},
        EdattrCase{"blank_line_after_endlist_ends_the_file", "mail person ENDLIST\n\nsn person\n\n", {"mail person"}},
        EdattrCase{"comment_after_endlist_is_an_unknown_record",
                   "mail person ENDLIST\n# note cn\nsn person\n\ncn top\n", {"mail person", "cn top"}},
        EdattrCase{"comments_at_the_start_and_after_a_blank_line",
                   "# head\n   # indented\n\n\t mail person\n\n\n# between\n\nsn person\n",
                   {"mail person", "sn person"}},
        EdattrCase{"hash_inside_a_record_is_a_class", "mail person #x\n\n", {"mail person #x"}},
        EdattrCase{"endlist_is_case_sensitive", "mail person endList sn\n\n", {"mail person endList sn"}},
        EdattrCase{"endlist_as_attribute_stops_the_file", "ENDLIST\nmail person\n\n", {}},
        EdattrCase{"separators", "mail,person\tinetOrgPerson , ,top\n\n", {"mail person inetOrgPerson top"}},
        EdattrCase{"a_record_spans_lines", "mail person\n   inetOrgPerson,\n\t top\n\nsn person",
                   {"mail person inetOrgPerson top", "sn person"}},
        EdattrCase{"line_of_blanks_ends_a_record", "mail person\n  \t \nsn person\n", {"mail person", "sn person"}},
        EdattrCase{"unknown_attribute_dropped_next_read",
                   "fax person*\n\nmail person\n\npager top ENDLIST sn top\n", {"mail person", "sn top"}},
        EdattrCase{"both_halves_of_a_name_entry_ignoring_case", "SURNAME person\n\nSn top\n\ncommonname top\n",
                   {"sn person", "sn top", "cn top"}},
        EdattrCase{"star_marks_only_its_class", "sn person* organizationalPerson inetOrgPerson*\n",
                   {"sn person* organizationalPerson inetOrgPerson*"}},
        EdattrCase{"attribute_without_classes", "mail\n\nsn person\n", {"mail", "sn person"}},
        EdattrCase{"ends_inside_a_class_token", "mail pers", {"mail pers"}},
        EdattrCase{"ends_inside_the_attribute_token", "mail person\n\nma", {"mail person"}},
        EdattrCase{"ends_in_a_comment", "# only a comment", {}},
        EdattrCase{"empty_data", "", {}},
        EdattrCase{"long_class_cut_and_not_split", "mail " + Repeat('x', 120) + " person\n\nsn top\n",
                   {"mail " + Repeat('x', 99) + " person", "sn top"}},
        EdattrCase{"long_attribute_dropped_whole", Repeat('m', 150) + " person\n\nsn top\n", {"sn top"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The file may use either half of a name and any case, but the record takes the table's own
// spelling: surname is stored as sn and UserPassword as userPassword. The parameterised suite is
// registered as Records/EdattrFormat, so this plain suite can share its name.
TEST(EdattrFormat, RecordsTakeTheTableRowsNameLabelAndSyntax)
{
    const TableHolder table(TestTableLists());
    CEditConfig config;
    config.ParseEditableAttrs("surname person\n\nUserPassword person\n", table.Table());
    // ASSERT, because the lines below index into the list and must not run when a record is
    // missing.
    ASSERT_EQ(config.m_editableAttrs.size(), 2u);
    EXPECT_EQ(config.m_editableAttrs[0]->m_strName, "sn");
    EXPECT_EQ(config.m_editableAttrs[0]->m_strLabel, "Surname");
    EXPECT_EQ(config.m_editableAttrs[0]->m_strSyntax, "CaseIgnoreString");
    EXPECT_EQ(config.m_editableAttrs[1]->m_strName, "userPassword");
    EXPECT_EQ(config.m_editableAttrs[1]->m_strSyntax, "Password");
}

// SelectEditableAttrs --------------------------------------------------------

struct SelectCase {
    // The order of objectClasses matters in these cases, since the first value that meets a class
    // of a record decides the mandatory mark.
    const char* name;
    friend void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> objectClasses;
    std::vector<std::string> rows;
};

class SelectEditable : public ::testing::TestWithParam<SelectCase> {};

// All cases share the same five records. Two of them are for mail, with different classes, so that
// an entry with both kinds of class gets two rows. The rows come in the order of the records and
// not in that of the object classes.
TEST_P(SelectEditable, GivesOneRowPerRecordThatApplies)
{
    const CScopedCharset charset(CCharset::utf8);
    const TableHolder table(TestTableLists());
    CEditConfig config;
    config.ParseEditableAttrs("cn person* organizationalRole\n\n"
                              "sn person* organizationalPerson\n\n"
                              "mail inetOrgPerson organizationalPerson*\n\n"
                              "mail organizationalUnit\n\n"
                              "telephoneNumber organizationalUnit\n",
                              table.Table());
    CEditRowList rows;
    // A row from earlier use. It is absent from the expected rows, so the selection has to empty
    // the list first, even when no record applies.
    rows.Add("old", "Old", "Dummy", false);
    config.SelectEditableAttrs(GetParam().objectClasses, rows);
    EXPECT_EQ(Describe(rows), GetParam().rows);
    // The list keeps names, labels and syntaxes in parallel, and code that indexes one by the row
    // of another needs equal lengths.
    ASSERT_EQ(rows.m_labels.size(), rows.m_names.size());
    ASSERT_EQ(rows.m_syntaxes.size(), rows.m_names.size());
}

// The record "sn person* organizationalPerson" shows the rule: with organizationalPerson first the
// row is "sn", with person first it is "sn*". The mail record has its star on organizationalPerson
// and none on inetOrgPerson, so mail is mandatory in both of these orders, but not for an
// inetOrgPerson that is no organizationalPerson.
INSTANTIATE_TEST_SUITE_P(
    Classes, SelectEditable,
    ::testing::Values(
        SelectCase{"mandatory_for_person_in_any_case", {"top", "pErSoN"}, {"cn*", "sn*"}},
        SelectCase{"first_value_that_meets_a_class_decides_the_mark",
                   {"organizationalPerson", "person"},
                   {"cn*", "sn", "mail*"}},
        SelectCase{"the_other_value_order", {"person", "organizationalPerson"}, {"cn*", "sn*", "mail*"}},
        SelectCase{"two_records_of_one_attribute", {"inetOrgPerson", "organizationalUnit"},
                   {"mail", "mail", "telephoneNumber"}},
        SelectCase{"no_values", {}, {}},
        SelectCase{"no_record_applies", {"top", "country"}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The label and syntax come from the table by way of the record; edattr.cfg itself holds only
// names and classes.
TEST(SelectEditableRows, CarryTheLabelAndSyntax)
{
    const TableHolder table(TestTableLists());
    CEditConfig config;
    config.ParseEditableAttrs("postalAddress person\n", table.Table());
    CEditRowList rows;
    config.SelectEditableAttrs({"person"}, rows);
    ASSERT_EQ(rows.GetSize(), 1);
    EXPECT_EQ(rows.m_labels[0], "Postal address");
    EXPECT_EQ(rows.m_syntaxes[0], "PostalAddress");
}

// quorobj.cfg ------------------------------------------------------------------

struct TypesCase {
    // Each string in types has the form "name|attribute:label|classes", in file order.
    const char* name;
    friend void PrintTo(const TypesCase& c, std::ostream* os) { *os << c.name; }
    std::string data;
    std::vector<std::string> types;
};

class QuorobjFormat : public ::testing::TestWithParam<TypesCase> {};

// The count is checked next to the list, so that GetEntryTypeCount agrees with what was stored,
// also when there are no types.
TEST_P(QuorobjFormat, ReadsTheTypes)
{
    const CScopedCharset charset(CCharset::utf8);
    const TableHolder table(TestTableLists());
    CEditConfig config;
    config.ParseEntryTypes(GetParam().data, table.Table());
    EXPECT_EQ(DescribeAll(config.m_entryTypes), GetParam().types);
    EXPECT_EQ(config.GetEntryTypeCount(), static_cast<int>(GetParam().types.size()));
}

// A section is a header line, one line of naming attributes, then classes over as many lines as
// wanted. Only the naming line is bound to its place: left blank it gives no attributes, and a
// header there starts the next type. Among the classes a token that opens with "[" starts a new
// section even in mid line, as in "top [Q] rest". Blanks and commas separate, tabs do not, so
// "person\ttop" is a single class. Unknown naming attributes are skipped, but the type stays.
// Names and classes are cut to 99 characters.
INSTANTIATE_TEST_SUITE_P(
    Sections, QuorobjFormat,
    ::testing::Values(
        TypesCase{"one_section", "[Person]\ncn\ntop person organizationalPerson\n",
                  {"Person|cn:Name|top,person,organizationalPerson"}},
        TypesCase{"text_before_the_first_header_ignored", "# comment\ntop person\n [indented]\n[Person]\ncn\ntop\n",
                  {"Person|cn:Name|top"}},
        TypesCase{"rest_of_the_header_line_ignored", "[Person] cn top\nsn\ntop\n", {"Person|sn:Surname|top"}},
        TypesCase{"naming_line_is_one_line", "[P]\ncn, SURNAME\ntop,person\nperson\n",
                  {"P|cn:Name sn:Surname|top,person,person"}},
        TypesCase{"unknown_naming_attribute_skipped", "[P]\nfax\ntop\n[Q]\nfax ou\ntop\n",
                  {"P||top", "Q|ou:Department|top"}},
        TypesCase{"tabs_do_not_separate", "[P]\ncn\ttop\nperson\ttop\n", {"P||person\ttop"}},
        TypesCase{"classes_across_lines_blanks_and_commas",
                  "[P]\ncn\ntop ,person\n\n   organizationalPerson\n[Q]\nou\ntop organizationalUnit",
                  {"P|cn:Name|top,person,organizationalPerson", "Q|ou:Department|top,organizationalUnit"}},
        TypesCase{"bracket_token_starts_the_next_section", "[P]\ncn\ntop [Q] rest\nou\ntop\n",
                  {"P|cn:Name|top", "Q|ou:Department|top"}},
        TypesCase{"header_right_after_a_header", "[P]\n[Q]\ncn\ntop\n", {"P||", "Q|cn:Name|top"}},
        TypesCase{"empty_naming_line", "[P]\n\ntop person\n", {"P||top,person"}},
        TypesCase{"name_keeps_its_blanks", "[Organisational unit]\nou\ntop organizationalUnit\n",
                  {"Organisational unit|ou:Department|top,organizationalUnit"}},
        TypesCase{"header_without_bracket_ends_at_the_line_end", "[Person\ncn\ntop", {"Person|cn:Name|top"}},
        TypesCase{"ends_inside_the_section_name", "[P]\ncn\ntop\n[Pers", {"P|cn:Name|top", "Pers||"}},
        TypesCase{"ends_after_the_header", "[P]", {"P||"}},
        TypesCase{"ends_inside_the_naming_token", "[P]\nc", {"P||"}},
        TypesCase{"ends_inside_a_class", "[P]\ncn\nto", {"P|cn:Name|to"}},
        TypesCase{"no_header", "cn\ntop\n", {}},
        TypesCase{"long_name_cut", "[" + Repeat('x', 120) + "]\ncn\ntop", {Repeat('x', 99) + "|cn:Name|top"}},
        TypesCase{"long_class_cut_and_not_split", "[P]\ncn\n" + Repeat('c', 120) + " top",
                  {"P|cn:Name|" + Repeat('c', 99) + ",top"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class EntryTypesByName : public ::testing::Test {
protected:
    // Two names differ only in case and the third repeats the first, with other contents in each
    // section. A lookup that ignored case or took the last match would therefore return visibly
    // different lists.
    void SetUp() override
    {
        m_config.ParseEntryTypes("[Person]\ncn\ntop person\n[person]\nsn\ntop\n[Person]\nou\nother\n",
                                 m_table.Table());
    }
    TableHolder m_table {TestTableLists()};
    CEditConfig m_config;
};

// Repeated names are all listed, with no merging, and the "old" item shows that the output list is
// replaced and not extended.
TEST_F(EntryTypesByName, NamesListedInFileOrder)
{
    std::vector<std::string> names {"old"};
    m_config.GetTypeNames(names);
    EXPECT_EQ(names, (std::vector<std::string> {"Person", "person", "Person"}));
}

// "Person" gives the first section and never the third, and "person" gives the second. "PERSON"
// and the empty name match no type, and their lists come back empty.
TEST_F(EntryTypesByName, ListsOfTheFirstTypeWithExactlyThatName)
{
    const struct {
        std::string name;
        std::vector<std::string> classes, attrs, labels;
    } cases[] = {
        {"Person", {"top", "person"}, {"cn"}, {"Name"}},
        {"person", {"top"}, {"sn"}, {"Surname"}},
        {"PERSON", {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so that a lookup which finds nothing must still clear the lists to
        // pass.
        std::vector<std::string> classes {"old"}, attrs {"old"}, labels {"old"};
        m_config.GetTypeObjectClasses(c.name, classes);
        m_config.GetTypeNamingAttrs(c.name, attrs, labels);
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(attrs, c.attrs);
        EXPECT_EQ(labels, c.labels);
    }
}

// FindEntryType ------------------------------------------------------------------

struct MatchCase {
    // An empty type means that no entry type is expected to match.
    const char* name;
    friend void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> objectClasses;
    std::string type;
};

class FindEntryType : public ::testing::TestWithParam<MatchCase> {};

// A type matches when its classes and the given values are the same in number and content,
// whatever their order and case. "Person" and "Person again" hold the same two classes, so the
// first in the file is the one returned.
TEST_P(FindEntryType, MatchesTheClassesAsAMultiset)
{
    const CScopedCharset charset(CCharset::utf8);
    const TableHolder table(TestTableLists());
    CEditConfig config;
    // The section Empty has no classes and stands first, which shows that an entry without values
    // does not match it. Four stands before Staff and contains all of Staff's classes, so a test
    // for mere containment would pick the wrong one.
    config.ParseEntryTypes("[Empty]\ncn\n"
                           "[Four]\ncn\ntop person organizationalPerson inetOrgPerson\n"
                           "[Person]\ncn\ntop person\n"
                           "[Staff]\ncn\norganizationalPerson top person\n"
                           "[Twice]\ncn\ntop person top\n"
                           "[Person again]\ncn\nperson top\n",
                           table.Table());
    EXPECT_EQ(config.FindEntryType(GetParam().objectClasses), GetParam().type);
}

// The values top, top, person need a type that lists top twice, which is Twice. The values top,
// person, person also number three, but neither Staff nor Twice has person twice, so they match
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, FindEntryType,
    ::testing::Values(MatchCase{"same_classes", {"top", "person"}, "Person"},
                      MatchCase{"any_order_and_case_not_a_type_with_a_fourth_class", {"PERSON", "Top", "organizationalperson"}, "Staff"},
                      MatchCase{"all_four_classes",
                                {"top", "person", "organizationalPerson", "inetOrgPerson"}, "Four"},
                      MatchCase{"an_extra_value_matches_nothing",
                                {"top", "person", "organizationalPerson", "inetOrgPerson", "extra"}, ""},
                      MatchCase{"fewer_values_than_any_type", {"top"}, ""},
                      MatchCase{"duplicate_values_need_duplicate_classes", {"top", "top", "person"}, "Twice"},
                      MatchCase{"duplicate_value_without_duplicate_class", {"top", "person", "person"}, ""},
                      MatchCase{"no_values_match_no_type", {}, ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// templ.cfg ------------------------------------------------------------------------

struct TemplateCase {
    // The name is used in the test name; type is the section asked for and may differ in case from
    // the header in data.
    const char* name;
    friend void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }
    std::string data;
    std::string type;
    // False not only when the section is absent, but also when it holds no attribute that the
    // table knows.
    bool bFound;
    // "sn*=default" per row.
    std::vector<std::string> rows;
};

class TemplFormat : public ::testing::TestWithParam<TemplateCase> {};

// The defaults are a list parallel to the rows. Each row is joined with its default, so the
// comparison catches a default that slipped to another row as well as a wrong row.
TEST_P(TemplFormat, ReadsTheSectionOfTheType)
{
    const CScopedCharset charset(CCharset::utf8);
    const TableHolder table(TestTableLists());
    CEditConfig config;
    // Old defaults and an old row are in place before the call; both must be gone afterwards, also
    // when the section is not found.
    config.m_templateDefaults = {"old"};
    CEditRowList rows;
    rows.Add("old", "Old", "Dummy", false);
    EXPECT_EQ(config.ParseTemplate(GetParam().data, GetParam().type, rows, table.Table()), GetParam().bFound);
    std::vector<std::string> described = Describe(rows);
    // Equal lengths are required before the loop asks for the default of each row by index.
    ASSERT_EQ(config.m_templateDefaults.size(), described.size());
    for (std::size_t i = 0; i < described.size(); ++i)
        described[i] += "=" + config.GetTemplateDefault(static_cast<int>(i));
    EXPECT_EQ(described, GetParam().rows);
}

// A line is a name, an optional star and an optional "=" with a default. Blanks before the default
// are dropped, while later ones and further "=" signs belong to it: "=   123" gives "123", and "=
// x " at the end of an address stays. The first section whose name matches without regard to case
// is used, and it ends at the next header. A header must begin its line, so " [Person]" is not
// one. A default is cut to 99 characters; a name of 150 is skipped together with its value.
INSTANTIATE_TEST_SUITE_P(
    Sections, TemplFormat,
    ::testing::Values(
        TemplateCase{"lower_case_section_found", "[person]\ncn*\nsn\n", "Person", true, {"cn*=", "sn="}},
        TemplateCase{"first_matching_section", "[Person]\nmail\n[PERSON]\nsn\n", "Person", true, {"mail="}},
        TemplateCase{"text_before_the_first_section_ignored",
                     "cn\n# [Person]\n [Person]\n[Other]\nsn\n[Person]\n# comment\n\ncn*\n", "Person", true,
                     {"cn*="}},
        TemplateCase{"section_ends_at_the_next_header", "[Person]\ncn\n[Other]\nsn\n", "Person", true, {"cn="}},
        TemplateCase{"rest_of_the_header_line_ignored", "[Person] old rows\ncn\n", "Person", true, {"cn="}},
        TemplateCase{"the_four_shapes", "[Person]\ncn\nsn*\ntelephoneNumber=   123\nmail*=a@b\n", "Person", true,
                     {"cn=", "sn*=", "telephoneNumber=123", "mail*=a@b"}},
        TemplateCase{"value_is_the_rest_of_the_line", "[P]\npostalAddress=Storgatan 1 $ Stockholm = x \n", "P",
                     true, {"postalAddress=Storgatan 1 $ Stockholm = x "}},
        TemplateCase{"names_through_the_table", "[Person]\nSURNAME*\nCn\n", "Person", true, {"sn*=", "cn="}},
        TemplateCase{"unknown_names_skipped", "[Person]\nfax*=1\ncn\n", "Person", true, {"cn="}},
        TemplateCase{"all_names_unknown", "[Person]\nfax\npager=1\n", "Person", false, {}},
        TemplateCase{"no_section", "[Other]\ncn\n", "Person", false, {}},
        TemplateCase{"empty_section", "[Person]\n[Other]\ncn\n", "Person", false, {}},
        TemplateCase{"blanks_read_leniently", "[Person]\n  cn*\nsn *= x\nmail = y\ntelephoneNumber junk\n\t\n",
                     "Person", true, {"cn*=", "sn*=x", "mail=y", "telephoneNumber="}},
        TemplateCase{"comment_after_leading_blanks", "[Person]\n  # cn\nsn\n", "Person", true, {"sn="}},
        TemplateCase{"ends_inside_a_name", "[Person]\ncn", "Person", true, {"cn="}},
        TemplateCase{"ends_inside_an_unknown_name", "[Person]\nc", "Person", false, {}},
        TemplateCase{"ends_inside_a_value", "[Person]\nmail=ab", "Person", true, {"mail=ab"}},
        TemplateCase{"ends_inside_the_section_name", "[Pers", "Pers", false, {}},
        TemplateCase{"long_value_cut", "[Person]\nmail=" + Repeat('v', 150) + "\ncn\n", "Person", true,
                     {"mail=" + Repeat('v', 99), "cn="}},
        TemplateCase{"long_name_skipped", "[Person]\n" + Repeat('m', 150) + "=x\ncn\n", "Person", true, {"cn="}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Case is ignored beyond ASCII, by the character set in force. In T.61 mode the display text has
// one byte for the letter, F6 against D6; in UTF-8 it has two, C3 B6 against C3 96. Folding only A
// to Z would miss both sections.
TEST(TemplSectionName, IgnoresCaseOfTheDisplayTextsLetters)
{
    const TableHolder table(TestTableLists());
    const struct {
        CCharset::Mode mode;
        std::string section, type;
    } cases[] = {
        {CCharset::t61, "F\xF6retag", "F\xD6RETAG"},
        {CCharset::utf8, "F\xC3\xB6retag", "F\xC3\x96RETAG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Made afresh for each case, before parsing, since the comparison depends on the current
        // mode.
        const CScopedCharset charset(c.mode);
        CEditConfig config;
        CEditRowList rows;
        EXPECT_TRUE(config.ParseTemplate("[" + c.section + "]\ncn\n", c.type, rows, table.Table()));
    }
}

// Reading the files ----------------------------------------------------------------

class EditConfigFiles : public ::testing::Test {
protected:
    // Sets QUOR_CONFIG_DIR to an empty temporary directory, so each test starts without any
    // configuration files and writes only those it needs.
    ScopedConfigDir m_dir;
    TableHolder m_table {TestTableLists()};
    CEditConfig m_config;
};

// A failed read counts as done: the flags are set although there was nothing to read, and files
// that appear later are not picked up by the same object.
TEST_F(EditConfigFiles, MissingFilesStayUnread)
{
    m_config.ReadEditableAttrs(m_table.Table());
    m_config.ReadEntryTypes(m_table.Table());
    EXPECT_TRUE(m_config.m_bEditableAttrsRead);
    EXPECT_TRUE(m_config.m_bEntryTypesRead);
    m_dir.Write("edattr.cfg", "mail person\n");
    m_dir.Write("quorobj.cfg", "[Person]\ncn\ntop person\n");
    m_config.ReadEditableAttrs(m_table.Table());
    m_config.ReadEntryTypes(m_table.Table());
    EXPECT_TRUE(m_config.m_editableAttrs.empty());
    EXPECT_EQ(m_config.GetEntryTypeCount(), 0);
}

// The second read must neither add the new records nor repeat the old ones, so the lists still
// show the first contents after the files have changed.
TEST_F(EditConfigFiles, EdattrAndQuorobjAreReadOnce)
{
    m_dir.Write("edattr.cfg", "mail person\n");
    m_dir.Write("quorobj.cfg", "[Person]\ncn\ntop person\n");
    m_config.ReadEditableAttrs(m_table.Table());
    m_config.ReadEntryTypes(m_table.Table());
    m_dir.Write("edattr.cfg", "mail person\n\nsn person\n");
    m_dir.Write("quorobj.cfg", "[Person]\ncn\ntop person\n[Unit]\nou\ntop organizationalUnit\n");
    m_config.ReadEditableAttrs(m_table.Table());
    m_config.ReadEntryTypes(m_table.Table());
    EXPECT_EQ(DescribeAll(m_config.m_editableAttrs), (std::vector<std::string> {"mail person"}));
    EXPECT_EQ(DescribeAll(m_config.m_entryTypes), (std::vector<std::string> {"Person|cn:Name|top,person"}));
}

// Unlike the other two files, templ.cfg is opened again at each call, so edits take effect at
// once. The steps build on each other and share one row list, which lets each show what happened
// to the rows of the step before.
TEST_F(EditConfigFiles, TemplateIsReadAtEveryCall)
{
    CEditRowList rows;
    rows.Add("old", "Old", "Dummy", true);
    // Without a file the call fails and leaves the caller's rows as they were.
    EXPECT_FALSE(m_config.ReadTemplate("Person", rows, m_table.Table()));
    EXPECT_EQ(Describe(rows), (std::vector<std::string> {"old*"}));

    m_dir.Write("templ.cfg", "[Person]\ncn*\n");
    EXPECT_TRUE(m_config.ReadTemplate("Person", rows, m_table.Table()));
    EXPECT_EQ(Describe(rows), (std::vector<std::string> {"cn*"}));

    m_dir.Write("templ.cfg", "[Person]\nsn\nmail=x\n");
    EXPECT_TRUE(m_config.ReadTemplate("Person", rows, m_table.Table()));
    EXPECT_EQ(Describe(rows), (std::vector<std::string> {"sn", "mail"}));
    EXPECT_EQ(m_config.GetTemplateDefault(1), "x");

    // With a file but no matching section the call also fails, but here the rows and defaults are
    // cleared. A caller cannot tell from the return value alone which of the two happened.
    EXPECT_FALSE(m_config.ReadTemplate("Unit", rows, m_table.Table()));
    EXPECT_EQ(rows.GetSize(), 0);
    EXPECT_TRUE(m_config.m_templateDefaults.empty());
}

// The line "\r\n" in edattr.cfg has to count as blank, or the two records would run together. A
// carriage return that was kept would also show at the end of the default, as "x\r" in place of
// "x".
TEST_F(EditConfigFiles, CarriageReturnsBeforeLineFeedsDropped)
{
    m_dir.Write("edattr.cfg", "mail person\r\n\r\nsn person*\r\n");
    m_dir.Write("quorobj.cfg", "[Person]\r\ncn\r\ntop person\r\n");
    m_dir.Write("templ.cfg", "[Person]\r\nmail=x\r\n");
    m_config.ReadEditableAttrs(m_table.Table());
    m_config.ReadEntryTypes(m_table.Table());
    CEditRowList rows;
    EXPECT_TRUE(m_config.ReadTemplate("Person", rows, m_table.Table()));
    EXPECT_EQ(DescribeAll(m_config.m_editableAttrs), (std::vector<std::string> {"mail person", "sn person*"}));
    EXPECT_EQ(DescribeAll(m_config.m_entryTypes), (std::vector<std::string> {"Person|cn:Name|top,person"}));
    EXPECT_EQ(m_config.GetTemplateDefault(0), "x");
}

// The shipped files ------------------------------------------------------------------

namespace {

// QUOR_SOURCE_DIR must be defined by the build as a string literal that names the top of the
// source tree.
std::string SourcePath(const std::string& name)
{
    return std::string(QUOR_SOURCE_DIR) + "/" + name;
}

// A file that cannot be opened gives an empty list and no error, so the tests that depend on the
// contents also check for a minimum number of items.
std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The table of the shipped attrib.cfg: name, syntax, label on each line
// that is not a comment.
TableLists ShippedTableLists()
{
    TableLists lists;
    for (const std::string& line : FileLines(SourcePath("data/attrib.cfg"))) {
        // Lines that begin with a blank are skipped too, along with empty lines and comments.
        if (line.empty() || line[0] == '#' || line[0] == ' ')
            continue;
        std::istringstream fields(line);
        std::string name, syntax, label;
        // Skipping white space before the rest of the line is read keeps the label free of leading
        // blanks while a label of several words stays whole.
        fields >> name >> syntax >> std::ws;
        std::getline(fields, label);
        lists.names.push_back(name);
        lists.syntaxes.push_back(syntax);
        lists.labels.push_back(label);
    }
    return lists;
}

// A table that knows every word of a file, to count what a file holds
// whatever the names in it.
TableLists WordTableLists(const std::string& path)
{
    // Each word is entered as name and label alike, classes and comment words included, so no
    // attribute in the file can be unknown. Words are split at white space only, so this relies on
    // names that are not followed directly by a comma.
    TableLists lists;
    for (const std::string& line : FileLines(path)) {
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            lists.names.push_back(word);
            lists.labels.push_back(word);
            lists.syntaxes.push_back("Dummy");
        }
    }
    return lists;
}

// The lines of templ.cfg's section type that name an attribute.
int TemplateLineCount(const std::string& type)
{
    // Counts without the parser, so that a name the parser skipped shows up as a difference. It is
    // simpler than the parser: the header must fill its line and match in case, and a comment must
    // start in the first column.
    int count = 0;
    bool bInSection = false;
    for (const std::string& line : FileLines(SourcePath("data/templ.cfg"))) {
        if (!line.empty() && line[0] == '[')
            bInSection = line == "[" + type + "]";
        else if (bInSection && !line.empty() && line[0] != '#')
            ++count;
    }
    return count;
}

// The objectClass values of each entry of sample.ldif, with its DN.
std::vector<std::pair<std::string, std::vector<std::string>>> SampleEntries()
{
    // A DN line opens an entry and the objectClass lines that follow are added to it, in file
    // order. Searching backwards from position 0 tests for a prefix; 4 and 13 are the lengths of
    // the two prefixes. Class lines before the first DN are ignored.
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    for (const std::string& line : FileLines(SourcePath("sample/sample.ldif"))) {
        if (line.rfind("dn: ", 0) == 0)
            entries.push_back({line.substr(4), {}});
        else if (line.rfind("objectClass: ", 0) == 0 && !entries.empty())
            entries.back().second.push_back(line.substr(13));
    }
    return entries;
}

} // namespace

class ShippedFiles : public ::testing::Test {
protected:
    // Runs after the members are built, so the character set, the configuration directory and the
    // table are all in place when the two files are read.
    void SetUp() override
    {
        m_config.ReadEditableAttrs(m_table.Table());
        m_config.ReadEntryTypes(m_table.Table());
    }
    const CScopedCharset m_charset {CCharset::utf8};
    ScopedEnv m_env {"QUOR_CONFIG_DIR", SourcePath("data").c_str()};
    TableHolder m_table {ShippedTableLists()};
    CEditConfig m_config;
};

// The same text is parsed with a table that knows every word, which gives the number of records in
// the file. Equal counts mean that the real table dropped none as unknown.
TEST_F(ShippedFiles, NameOnlyAttributesOfTheTable)
{
    const TableHolder everyWord(WordTableLists(SourcePath("data/edattr.cfg")));
    CEditConfig counted;
    std::string data;
    std::ifstream in(SourcePath("data/edattr.cfg"));
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    counted.ParseEditableAttrs(data, everyWord.Table());
    EXPECT_EQ(m_config.m_editableAttrs.size(), counted.m_editableAttrs.size());
    // Guards against a file that could not be read, where both counts would be 0 and agree.
    EXPECT_GT(m_config.m_editableAttrs.size(), 20u);
}

// Only these four types are required; the file may define more.
TEST_F(ShippedFiles, OfferTheTypesOfTheSampleDirectory)
{
    std::vector<std::string> names;
    m_config.GetTypeNames(names);
    for (const char* type : {"Person", "Employee", "Organisational unit", "Organisation"})
        EXPECT_NE(std::find(names.begin(), names.end(), type), names.end()) << type;
}

// Ties the three files together for each type: quorobj.cfg names it, templ.cfg gives its rows, and
// edattr.cfg says what may be edited. A type added to one file has to be added to the others to
// pass.
TEST_F(ShippedFiles, EveryTypeHasANamingAttributeAndATemplateThatFitsEdattr)
{
    std::vector<std::string> names;
    m_config.GetTypeNames(names);
    ASSERT_FALSE(names.empty());
    for (const std::string& type : names) {
        SCOPED_TRACE(type);
        std::vector<std::string> attrs, labels, classes;
        m_config.GetTypeNamingAttrs(type, attrs, labels);
        m_config.GetTypeObjectClasses(type, classes);
        // Stops here if there is no naming attribute, because attrs[0] is used below.
        ASSERT_FALSE(attrs.empty());

        CEditRowList rows;
        ASSERT_TRUE(m_config.ReadTemplate(type, rows, m_table.Table()));
        EXPECT_EQ(rows.GetSize(), TemplateLineCount(type)) << "a template name is not in attrib.cfg";
        // A new entry needs a value for the attribute that names it, so the first naming attribute
        // must be among the template's rows and be marked mandatory there.
        const auto naming = std::find(rows.m_names.begin(), rows.m_names.end(), attrs[0]);
        ASSERT_NE(naming, rows.m_names.end());
        // The flags are parallel to the names, so the distance from the start of the names is the
        // index of the flag.
        EXPECT_TRUE(rows.m_mandatory[static_cast<std::size_t>(naming - rows.m_names.begin())]);

        // Each template row may be edited for the type; each attribute that
        // edattr.cfg requires is a mandatory row of the template.
        CEditRowList editable;
        m_config.SelectEditableAttrs(classes, editable);
        // Keyed by name, so that the two row lists can be compared although their order may
        // differ.
        std::map<std::string, bool> templateRows;
        for (int i = 0; i < rows.GetSize(); ++i)
            templateRows[rows.m_names[i]] = rows.m_mandatory[i] != 0;
        std::set<std::string> editableNames(editable.m_names.begin(), editable.m_names.end());
        for (const auto& [name, bMandatory] : templateRows)
            EXPECT_TRUE(editableNames.count(name)) << name;
        for (int i = 0; i < editable.GetSize(); ++i) {
            const auto row = templateRows.find(editable.m_names[i]);
            const bool bMandatoryInTemplate = row != templateRows.end() && row->second;
            // The rule runs one way. An attribute that edattr.cfg requires must be mandatory in
            // the template, while one that it leaves optional may be absent, optional or mandatory
            // there.
            EXPECT_TRUE(bMandatoryInTemplate || !editable.m_mandatory[i]) << editable.m_names[i];
        }
    }
}

// The last class only picks the expected type; FindEntryType gets the whole list and compares all
// of it. An entry whose last class is extensibleObject is expected to match no type.
TEST_F(ShippedFiles, SampleEntriesMatchTheirTypes)
{
    // By the entry's last (most specific) object class.
    const std::map<std::string, std::string> expected {
        {"person", "Person"},
        {"inetOrgPerson", "Employee"},
        {"organizationalUnit", "Organisational unit"},
        {"organization", "Organisation"},
        {"country", "Country"},
        {"extensibleObject", ""},
    };
    const auto entries = SampleEntries();
    // An unreadable sample file would give no entries, and the loop would then pass without
    // checking anything.
    ASSERT_GT(entries.size(), 40u);
    for (const auto& [dn, classes] : entries) {
        SCOPED_TRACE(dn);
        ASSERT_FALSE(classes.empty());
        // Checked first, because at() throws for a class that is not in the map; a new kind of
        // sample entry needs a line there.
        ASSERT_TRUE(expected.count(classes.back()));
        EXPECT_EQ(m_config.FindEntryType(classes), expected.at(classes.back()));
    }
}
