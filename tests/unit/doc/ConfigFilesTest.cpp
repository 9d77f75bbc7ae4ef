/*
 * Feeds small attrib.cfg and layout.cfg texts to CQuorDoc and compares the tables it builds from
 * them. The attribute table is read when the document is constructed and the entry layout in
 * OnNewDocument, so a test has to write its file before that call. Layout rows are matched against
 * the attribute table, which is why the layout tests run over the fixture's attrib.cfg. The last
 * test reads the files in the source tree's data directory instead.
 */
#include "DocFixture.h"

namespace {

// One index of the three parallel vectors m_attrNames, m_attrLabels and m_attrSyntaxes, gathered
// so that a whole table can be compared at once.
struct AttribRow {
    std::string name;
    std::string label;
    std::string syntax;
    bool operator==(const AttribRow&) const = default;
};

// GoogleTest finds PrintTo through argument-dependent lookup, so it has to stay in the same
// namespace as AttribRow.
void PrintTo(const AttribRow& row, std::ostream* os)
{
    *os << "{" << row.name << "|" << row.label << "|" << row.syntax << "}";
}

std::vector<AttribRow> TableOf(const CQuorDoc& doc)
{
    std::vector<AttribRow> rows;
    for (std::size_t k = 0; k < doc.m_attrNames.size(); ++k)
        rows.push_back({doc.m_attrNames[k], doc.m_attrLabels[k], doc.m_attrSyntaxes[k]});
    return rows;
}

// The row expected when no line of attrib.cfg is usable. Its label has a capital C, unlike "Object
// class" in the fixture's file, which tells the fallback from a row that was read.
const AttribRow kFallback{"objectClass", "Object Class", "ObjectClass"};

} // namespace

struct AttribCase {
    const char* name;
    std::string file;
    std::vector<AttribRow> rows;
};

class AttribCfg : public ::testing::TestWithParam<AttribCase> {};

TEST_P(AttribCfg, ReadsTheTable)
{
    ScopedConfigDir config;
    config.Write("attrib.cfg", GetParam().file);
    CQuorDoc doc;
    EXPECT_EQ(TableOf(doc), GetParam().rows);
}

// A missing label and an empty one differ. If only blanks follow the syntax, the first name
// becomes the label, cut to 20 characters: organizationalUnitNameLong gives organizationalUnitNa.
// If a tab closes the field with nothing in it, as in the two tabs before "note", the label stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, AttribCfg,
    ::testing::Values(
        AttribCase{"name_syntax_label", "surname,sn CaseIgnoreString Family name\n",
                   {{"surname,sn", "Family name", "CaseIgnoreString"}}},
        AttribCase{"no_label_takes_the_first_name", "surname,sn CaseIgnoreString\n",
                   {{"surname,sn", "surname", "CaseIgnoreString"}}},
        AttribCase{"only_blanks_after_syntax", "mail IA5String    \n", {{"mail", "mail", "IA5String"}}},
        AttribCase{"empty_label_field_stays_empty", "mail IA5String\t\tnote\nuid Text  \t\n",
                   {{"mail", "", "IA5String"}, {"uid", "", "Text"}}},
        AttribCase{"label_keeps_trailing_blanks", "mail IA5String E-mail  \n", {{"mail", "E-mail  ", "IA5String"}}},
        AttribCase{"label_ends_at_tab", "mail IA5String E-mail address\tnote\n",
                   {{"mail", "E-mail address", "IA5String"}}},
        AttribCase{"tabs_and_runs_of_spaces", "mail\tIA5String\tE-mail\nuid      Text     User id\n",
                   {{"mail", "E-mail", "IA5String"}, {"uid", "User id", "Text"}}},
        AttribCase{"default_label_cut_to_20",
                   "organizationalUnitNameLong,ou Text\n",
                   {{"organizationalUnitNameLong,ou", "organizationalUnitNa", "Text"}}},
        AttribCase{"skipped_lines", "# comment\n\n mail IA5String indented\nsn Text\n",
                   {{"sn", "sn", "Text"}}},
        AttribCase{"carriage_returns_dropped", "sn Text Surname\r\nmail IA5String\r\n",
                   {{"sn", "Surname", "Text"}, {"mail", "mail", "IA5String"}}},
        AttribCase{"binary_syntaxes_dropped",
                   "photo Photo:file Photo\njpegPhoto jpeg:file\naudio Audio:file Audio\nsn Text\n",
                   {{"sn", "sn", "Text"}}},
        AttribCase{"syntax_compared_exactly", "photo photo:file Photo\n", {{"photo", "Photo", "photo:file"}}},
        AttribCase{"line_with_one_field_dropped", "mail\nsn Text\n", {{"sn", "sn", "Text"}}},
        AttribCase{"last_line_without_line_feed", "sn Text Surname", {{"sn", "Surname", "Text"}}},
        AttribCase{"long_fields_cut_to_99", "sn Text " + std::string(120, 'x') + "\n",
                   {{"sn", std::string(99, 'x'), "Text"}}},
        AttribCase{"nothing_usable_gives_the_fallback", "# only comments\n", {kFallback}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(AttribCfgWidth, RaisesTheLabelWidth)
{
    ScopedConfigDir config;
    config.Write("attrib.cfg", "sn Text Surname\nmail IA5String Electronic mail\n");
    CQuorDoc doc;
    // The longest label decides: "Surname" has 7 characters, "Electronic mail" 15.
    EXPECT_EQ(doc.m_nLabelWidth, 15);
}

struct LayoutCase {
    const char* name;
    std::string file;
    std::vector<std::string> layout;
};

// DocFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class LayoutCfg : public DocFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCfg, ReadsTheEntryLayoutAtFileNew)
{
    m_config.Write("layout.cfg", GetParam().file);
    // SetUp has already run OnNewDocument with the fixture's own layout, so this second call must
    // read the replaced file and drop the earlier rows.
    m_doc->OnNewDocument();
    EXPECT_EQ(m_doc->m_entryLayout, GetParam().layout);
    EXPECT_EQ(m_doc->m_entryLabels.size(), m_doc->m_entryLayout.size());
    EXPECT_EQ(m_doc->m_entrySyntaxes.size(), m_doc->m_entryLayout.size());
}

// A row counts if it repeats the whole name field of attrib.cfg in the same case: of sn, cn,
// "Surname,sn" and "surname,sn" the last one stays. Blank rows do not count as attributes, so two
// of them still get objectClass appended and make three rows.
INSTANTIATE_TEST_SUITE_P(
    Lines, LayoutCfg,
    ::testing::Values(
        LayoutCase{"names_in_order", "telephoneNumber\ncommonName,cn\n", {"telephoneNumber", "commonName,cn"}},
        LayoutCase{"rest_of_line_ignored", "mail the address\nblank row\n", {"mail", "blank"}},
        LayoutCase{"skipped_lines", "# c\n\n mail\npostalAddress\r\n", {"postalAddress"}},
        LayoutCase{"names_must_repeat_the_field", "sn\ncn\nSurname,sn\nsurname,sn\n", {"surname,sn"}},
        LayoutCase{"blank_is_lower_case", "Blank\nBLANK\nblank\nmail\n", {"blank", "mail"}},
        LayoutCase{"only_blanks_then_object_class", "blank\nblank\n", {"blank", "blank", "objectClass"}},
        LayoutCase{"unknown_names_then_object_class", "foo\nbar\n", {"objectClass"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DocFixture, MissingLayoutCfgGivesObjectClass)
{
    std::remove(m_config.Path("layout.cfg").c_str());
    m_doc->OnNewDocument();
    EXPECT_EQ(m_doc->m_entryLayout, std::vector<std::string>{"objectClass"});
    EXPECT_EQ(m_doc->m_entryLabels, std::vector<std::string>{"Object class"});
    EXPECT_EQ(m_doc->m_entrySyntaxes, std::vector<std::string>{"ObjectClass"});
}

TEST_F(DocFixture, RebuildEntryLayoutLabelsEveryRow)
{
    // "gone,g" is not in the fixture's attribute table. It gets the label and syntax of a blank
    // row instead of being dropped, which keeps the labels and syntaxes parallel to the layout.
    m_doc->m_entryLayout = {"postalAddress", "blank", "gone,g", "surname,sn"};
    m_doc->RebuildEntryLayout();
    EXPECT_EQ(m_doc->m_entryLabels, (std::vector<std::string>{"Address", "BLANK", "BLANK", "Surname"}));
    EXPECT_EQ(m_doc->m_entrySyntaxes,
              (std::vector<std::string>{"PostalAddress", "Blank", "Blank", "CaseIgnoreString"}));
    EXPECT_EQ(m_doc->m_nLabelWidth, 7);
}

TEST_F(DocFixture, LookupAttributeByEitherNameIgnoringCase)
{
    struct Case {
        std::string name;
        bool bFound;
        std::string type;
        std::string syntax;
        std::string label;
    };
    // The name is input and output: a hit turns SURNAME into sn, the last name of the pair. A miss
    // leaves the three strings as they were, which the "-" values make visible. The joined field
    // "surname,sn" is a miss because a single name is compared.
    const std::vector<Case> cases = {
        {"sn", true, "sn", "CaseIgnoreString", "Surname"},
        {"SURNAME", true, "sn", "CaseIgnoreString", "Surname"},
        {"Mail", true, "mail", "IA5String", "E-mail"},
        {"surname,sn", false, "surname,sn", "-", "-"},
        {"phone", false, "phone", "-", "-"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        std::string syntax = "-";
        std::string label = "-";
        EXPECT_EQ(m_doc->LookupAttribute(name, syntax, label), c.bFound) << c.name;
        EXPECT_EQ(name, c.type) << c.name;
        EXPECT_EQ(syntax, c.syntax) << c.name;
        EXPECT_EQ(label, c.label) << c.name;
    }
}

// The shipped files read without surprises: every layout row is known.
TEST(ShippedConfig, LayoutNamesRowsOfTheAttributeTable)
{
    ScopedConfigDir config;
    ::setenv("QUOR_CONFIG_DIR", QUOR_SOURCE_DIR "/data", 1);
    // The variable has to be changed before this line, since the constructor already reads
    // attrib.cfg.
    CQuorDoc doc;
    doc.OnNewDocument();
    EXPECT_GT(doc.m_attrNames.size(), 20u);
    EXPECT_GT(doc.m_entryLayout.size(), 10u);
    for (std::size_t k = 0; k < doc.m_entryLayout.size(); ++k) {
        if (doc.m_entryLayout[k] != "blank") {
            // The label BLANK on a row not called blank means that the attribute table lacks its
            // name.
            EXPECT_NE(doc.m_entryLabels[k], "BLANK") << doc.m_entryLayout[k];
        }
    }
    std::string name = "street";
    std::string syntax;
    std::string label;
    EXPECT_TRUE(doc.LookupAttribute(name, syntax, label));
    name = "postalAddress";
    EXPECT_TRUE(doc.LookupAttribute(name, syntax, label));
    EXPECT_EQ(syntax, "PostalAddress");
    name = "userPassword";
    EXPECT_TRUE(doc.LookupAttribute(name, syntax, label));
    EXPECT_EQ(syntax, "Password");
}
