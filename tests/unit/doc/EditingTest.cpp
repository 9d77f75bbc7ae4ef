/*
 * Drives the start of the three kinds of edit (modify, modify RDN and new entry) on a document
 * holding a unit and a person below it. The configuration files decide the entry type and the
 * rows, while the fake host supplies the answers a user would give and records the questions and
 * message boxes. A test selects an entry, sets the host's answers if needed, begins the edit, and
 * then inspects the rows or the new skeleton entry. The later tests check that a New which cannot
 * go on leaves no edit open and no entry added.
 */
#include "DocFixture.h"

#include "edit/CEditRowList.h"
#include "model/Charset.h"
#include "support/CScopedCharset.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// A section holds the type's name, its naming attribute and its object classes. The naming
// attribute of Nameless is absent from the fixture's attrib.cfg, which makes New refuse that type.
const char* const kTypes = "[Person]\ncn\ntop person\n\n[Unit]\nou\ntop organizationalUnit\n\n"
                           "[Nameless]\nnosuchattribute\ntop device\n";
// A star marks a mandatory row and the text after the equals sign is the row's default. The
// section is written "person" but serves the type "Person", so the match ignores case.
const char* const kTemplates = "[person]\ncn*\nsn*\ntelephoneNumber=555 0100\n";
// An attribute is followed by the object classes it is editable for. A unit therefore gets
// telephoneNumber but not mail, and the star on person does not make the row mandatory for
// organizationalUnit.
const char* const kEditable = "telephoneNumber person* organizationalUnit\n\nmail person ENDLIST\n";

} // namespace

class EditingTest : public DocFixture {
protected:
    void SetUp() override
    {
        // The base has to run first because it creates m_doc. The Forget at the end drops the
        // records of the two inserts, so a test sees only its own calls.
        DocFixture::SetUp();
        m_config.Write("quorobj.cfg", kTypes);
        m_config.Write("templ.cfg", kTemplates);
        m_config.Write("edattr.cfg", kEditable);
        m_doc->InsertEntry(MakeEntry("ou=Sales,o=Acme,c=GB", {{"objectClass", {"top", "organizationalUnit"}}}),
                           true, false);
        m_doc->InsertEntry(MakeEntry("cn=Smith\\, John,ou=Sales,o=Acme,c=GB",
                                     {{"objectClass", {"top", "Person"}}, {"cn", {"Smith, John"}}}),
                           true, false);
        Forget();
    }

    // Selects the entry of the name (request form).
    void Select(const std::string& dn)
    {
        // SelectRow wants the display row, while GetEntry wants the entry's index; m_order maps
        // the first to the second. A name that is not found leaves the selection as it was.
        for (int row = 0; row < m_doc->m_nEntries; ++row)
            if (m_doc->GetEntry(m_doc->m_order[row])->m_dn.Format(1) == dn)
                m_doc->SelectRow(row);
    }

    // The rows depend on the edit in progress: template or editable attributes after BeginModify,
    // the RDN's pairs after BeginModifyRDN. Begin the edit before calling this.
    CEditRowList Rows()
    {
        CEditRowList rows;
        m_doc->BuildEditRows(rows);
        return rows;
    }
};

TEST_F(EditingTest, ModifyTakesTheTypeOfTheObjectClassesAndItsTemplate)
{
    Select("cn=Smith\\, John,ou=Sales,o=Acme,c=GB");
    m_doc->BeginModify();
    EXPECT_TRUE(m_doc->IsModify());
    // The entry holds the class "Person" and quorobj.cfg lists "person", so the classes are
    // matched ignoring case. The result is the section's name.
    EXPECT_EQ(m_doc->m_strEntryType, "Person");
    const CEditRowList rows = Rows();
    EXPECT_THAT(rows.m_names, ElementsAre("cn", "sn", "telephoneNumber"));
    EXPECT_THAT(rows.m_labels, ElementsAre("Name", "Surname", "Telephone"));
    EXPECT_THAT(rows.m_mandatory, ElementsAre(1, 1, 0));
    EXPECT_EQ(m_doc->m_bFromTemplate, 1);
    // Index 2 is the telephoneNumber row, counted from 0 in the order of the template.
    EXPECT_EQ(m_doc->GetTemplateDefault(2), "555 0100");
}

TEST_F(EditingTest, WithoutTemplateTheEditableAttributesOfTheClassesGiveTheRows)
{
    // The unit's type has no template section: edattr.cfg decides.
    Select("ou=Sales,o=Acme,c=GB");
    m_doc->BeginModify();
    EXPECT_EQ(m_doc->m_strEntryType, "Unit");
    const CEditRowList rows = Rows();
    EXPECT_EQ(m_doc->m_bFromTemplate, 0);
    EXPECT_THAT(rows.m_names, ElementsAre("telephoneNumber"));
    EXPECT_THAT(rows.m_mandatory, ElementsAre(0));
}

TEST_F(EditingTest, ModifyRDNOffersThePairsOfTheOwnRDN)
{
    m_doc->InsertEntry(MakeEntry("cn=Ann Berg+uid=aberg,ou=Sales,o=Acme,c=GB"), true, false);
    Select("cn=Ann Berg+uid=aberg,ou=Sales,o=Acme,c=GB");
    m_doc->BeginModifyRDN();
    const CEditRowList rows = Rows();
    // A type the table does not know is its own label.
    EXPECT_THAT(rows.m_names, ElementsAre("cn", "uid"));
    EXPECT_THAT(rows.m_labels, ElementsAre("Name", "uid"));
    EXPECT_THAT(rows.m_syntaxes, ElementsAre("CaseIgnoreString", "Dummy"));
    EXPECT_THAT(rows.m_mandatory, ElementsAre(1, 0));
}

TEST_F(EditingTest, NewAsksTypeAndValueAndAddsTheSkeleton)
{
    Select("ou=Sales,o=Acme,c=GB");
    // This reference is used again for the repeated New, after the skeleton has been inserted, so
    // entries must keep their address while the document grows.
    const CEntry& parent = *m_doc->GetSelectedEntry();
    m_host.m_strChosenType = "Person";
    // Comma, plus and equals sign all have a meaning in a DN. Unescaped, this value would add a
    // pair x=1 and a further level o=Other.
    m_host.m_strNamingValue = "Doe, Jane+x=1,o=Other";
    ASSERT_TRUE(m_doc->BeginNew(false, parent.FormatDN(true, ", "), parent.m_dn));
    EXPECT_TRUE(m_doc->IsNew());
    EXPECT_THAT(m_host.m_offeredTypes, ElementsAre("Person", "Unit", "Nameless"));
    EXPECT_THAT(m_host.m_typeQuestions, ElementsAre("ou=Sales, o=Acme, c=GB"));
    EXPECT_THAT(m_host.m_namingQuestions, ElementsAre("New Person under: ou=Sales, o=Acme, c=GB|Name"));
    EXPECT_EQ(m_doc->m_strLastEntryType, "Person");

    // The typed value names exactly one entry below the parent.
    const CEntry& skeleton = *m_doc->GetSelectedEntry();
    EXPECT_EQ(skeleton.m_dn.Format(1), "cn=Doe\\, Jane\\+x\\=1\\,o\\=Other,ou=Sales,o=Acme,c=GB");
    EXPECT_EQ(skeleton.FormatDN(false, ", "), "Doe, Jane+x=1,o=Other, Sales, Acme, GB");
    ASSERT_EQ(skeleton.m_attributes.size(), 2U);
    EXPECT_EQ(skeleton.m_attributes[0].m_strType, "objectClass");
    EXPECT_THAT(skeleton.m_attributes[0].m_values, ElementsAre("top", "person"));
    EXPECT_EQ(skeleton.m_attributes[1].m_strType, "cn");
    EXPECT_THAT(skeleton.m_attributes[1].m_values, ElementsAre("Doe, Jane+x=1,o=Other"));
    EXPECT_EQ(skeleton.m_bCommonName, 1);
    EXPECT_EQ(m_doc->m_nEntries, 3);
    EXPECT_FALSE(m_doc->IsModified());

    // Repeat asks only for the value and uses the same type and parent.
    m_doc->EndEdit();
    m_host.m_strNamingValue = "Roe";
    // With no type to choose, a New that asked for one would stop, so success here shows that
    // Repeat uses the remembered type.
    m_host.m_strChosenType.clear();
    ASSERT_TRUE(m_doc->BeginNew(true, parent.FormatDN(true, ", "), parent.m_dn));
    EXPECT_EQ(m_host.m_typeQuestions.size(), 1U);
    EXPECT_EQ(m_doc->GetSelectedEntry()->m_dn.Format(1), "cn=Roe,ou=Sales,o=Acme,c=GB");
}

TEST_F(EditingTest, NewThatCannotGoOnLeavesTheDocumentAlone)
{
    Select("ou=Sales,o=Acme,c=GB");
    const CDN parent = m_doc->GetSelectedEntry()->m_dn;
    // A null message stands for a user who cancelled a question: New stops without a message box.
    struct Case {
        const char* types;
        const char* chosen;
        const char* value;
        const char* message;
    };
    const std::vector<Case> cases{
        {"", "Person", "x", "No objects defined in quorobj.cfg."},
        {kTypes, "", "x", nullptr},
        {kTypes, "Person", "", nullptr},
        {kTypes, "Nameless", "x", "The entry type Nameless has no naming attribute."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        m_config.Write("quorobj.cfg", c.types);
        // A document and host of its own for each case keep message boxes and edit state from
        // reaching the next one.
        CQuorDoc doc;
        FakeDocHost host;
        doc.SetHost(&host);
        doc.InsertEntry(MakeEntry("ou=Sales,o=Acme,c=GB"), false, false);
        host.m_strChosenType = c.chosen;
        host.m_strNamingValue = c.value;
        EXPECT_FALSE(doc.BeginNew(false, "ou=Sales, o=Acme, c=GB", parent));
        EXPECT_FALSE(doc.IsEditing());
        EXPECT_EQ(doc.m_nEntries, 1);
        if (c.message)
            EXPECT_THAT(host.m_messageBoxes, ElementsAre(c.message));
        else
            EXPECT_TRUE(host.m_messageBoxes.empty());
    }
}

TEST_F(EditingTest, NewOfANameTheDocumentHoldsKeepsTheStoredEntry)
{
    Select("ou=Sales,o=Acme,c=GB");
    const CDN parent = m_doc->GetSelectedEntry()->m_dn;
    m_host.m_strChosenType = "Person";
    m_host.m_strNamingValue = "Smith, John";
    EXPECT_FALSE(m_doc->BeginNew(false, "ou=Sales, o=Acme, c=GB", parent));
    EXPECT_THAT(m_host.m_messageBoxes, ElementsAre("The document already holds Smith, John, Sales, Acme, GB."));
    EXPECT_FALSE(m_doc->IsEditing());
    EXPECT_EQ(m_doc->m_nEntries, 2);
    Select("cn=Smith\\, John,ou=Sales,o=Acme,c=GB");
    // The stored entry says "Person", whereas a skeleton would have brought "person" from
    // quorobj.cfg, so the capital letter proves that nothing was replaced.
    EXPECT_EQ(m_doc->GetSelectedEntry()->GetValue("objectClass", 1), "Person");
}

TEST_F(EditingTest, NewConvertsTheTypedValueInT61Mode)
{
    const CScopedCharset charset(CCharset::t61);
    Select("ou=Sales,o=Acme,c=GB");
    const CDN parent = m_doc->GetSelectedEntry()->m_dn;
    m_host.m_strChosenType = "Person";
    m_host.m_strNamingValue = "G\xF6ran";  // Windows-1252
    ASSERT_TRUE(m_doc->BeginNew(false, "ou=Sales, o=Acme, c=GB", parent));
    const CEntry& skeleton = *m_doc->GetSelectedEntry();
    EXPECT_EQ(skeleton.m_attributes[1].m_values[0], AnsiToT61("G\xF6ran"));
    // Without this line the check above would also pass if AnsiToT61 returned its input unchanged.
    EXPECT_NE(skeleton.m_attributes[1].m_values[0], "G\xF6ran");
    // The value is stored as T.61 but shown in Windows-1252 again, so the text matches what was
    // typed.
    EXPECT_EQ(skeleton.FormatDN(false, ", "), "G\xF6ran, Sales, Acme, GB");
}

// A full document has no room for the skeleton: no edit starts, and above
// all none of the selected entry, which the form would then overwrite.
TEST_F(EditingTest, NewIntoAFullDocumentStartsNoEdit)
{
    // Two entries exist already, so the names run from cn=100002 upwards. They are all different,
    // as a repeated name would replace an entry and leave the document short of full.
    for (int k = m_doc->m_nEntries; k < CQuorDoc::kMaxEntries; ++k)
        m_doc->InsertEntry(MakeEntry("cn=" + std::to_string(100000 + k) + ",ou=Sales,o=Acme,c=GB"), false, false);
    ASSERT_TRUE(m_doc->IsFull());
    Select("ou=Sales,o=Acme,c=GB");
    const int selected = m_doc->m_nSelected;
    const CEntry* pParent = m_doc->GetSelectedEntry();
    m_host.m_strChosenType = "Person";
    m_host.m_strNamingValue = "Roe";

    // Repeat skips the question for the type, so both ways into New have to meet the full
    // document.
    for (const bool bRepeat : {false, true}) {
        SCOPED_TRACE(bRepeat ? "Repeat New" : "New");
        EXPECT_FALSE(m_doc->BeginNew(bRepeat, "ou=Sales, o=Acme, c=GB", pParent->m_dn));
        EXPECT_FALSE(m_doc->IsEditing());
        EXPECT_FALSE(m_doc->IsNew());
        EXPECT_EQ(m_doc->m_nEntries, CQuorDoc::kMaxEntries);
        EXPECT_EQ(m_doc->m_nSelected, selected);
        EXPECT_EQ(m_doc->GetSelectedEntry(), pParent);
        // A result of -1 means that the name is not in the document, so no skeleton was put in
        // place of another entry either.
        EXPECT_EQ(m_doc->FindEntry(MakeEntry("cn=Roe,ou=Sales,o=Acme,c=GB")->m_dn), -1);
        EXPECT_EQ(m_doc->m_messages.back(), "The document is full; no more entries can be added.");
    }
}
