/*
 * Runs the session's write operations (modify, add, rename, delete, set password) against a live
 * slapd and a live 389 Directory Server, and checks the messages left in the document as well as
 * the values read back. SetUp opens an admin connection and then clears the messages, so a test's
 * expected list starts with its own first operation. The directories outlive the single test, so a
 * change one test leaves behind is seen by later tests in the same process. The BuildModList tests
 * at the end need no server: they inspect the LDAPMod arrays in memory.
 */
#include "CSessionFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>

using ::testing::ElementsAre;

namespace {

CAttribValues Attribute(const std::string& type, std::vector<std::string> values)
{
    CAttribValues attribute;
    attribute.m_strType = type;
    attribute.m_values = std::move(values);
    return attribute;
}

// A container of attributes, as the edit form hands them over.
std::unique_ptr<CEntry> List(std::vector<CAttribValues> attributes)
{
    auto list = std::make_unique<CEntry>();
    list->m_attributes = std::move(attributes);
    return list;
}

// Moves its arguments into the vector one by one, in the order given. A braced initializer list
// would copy each attribute instead, because its elements are const.
template <typename... T>
std::vector<CAttribValues> Attributes(T... attributes)
{
    std::vector<CAttribValues> list;
    (list.push_back(std::move(attributes)), ...);
    return list;
}

using Server = CSampleDirectory::Server;

// Writes go to a server of their own, so that other tests see the sample as
// shipped; on slapd and on 389 Directory Server alike.
class UpdateTest : public CSessionFixture, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override
    {
        // GoogleTest makes a new fixture object for each test, so the pointer is set again here;
        // only the first lookup for a server starts it.
        s_pDir = &WritableDir(GetParam());
        ASSERT_TRUE(s_pDir->IsRunning()) << s_pDir->ErrorText();
        ASSERT_TRUE(OpenAsAdmin(*s_pDir));
        m_doc.ClearMessages();
    }

    // Each server is a function static, built when first asked for and kept until the process
    // ends, so running only the slapd tests does not start this fixture's 389 Directory Server.
    static CSampleDirectory& WritableDir(Server server)
    {
        if (server == CSampleDirectory::ds389) {
            static CSampleDirectory dirsrv(CSampleDirectory::ds389, CSampleDirectory::sample);
            return dirsrv;
        }
        static CSampleDirectory slapd;
        return slapd;
    }

    // Looks in the document, not on the server, so ReadEntry has to come first; an entry not held
    // there gives an empty result. The DN is compared as text and must be spelled as Format(1)
    // writes it, with no space after the commas.
    std::vector<std::string> ValuesOf(const std::string& dn, const std::string& type)
    {
        std::vector<std::string> values;
        for (const auto& entry : m_doc.m_entries) {
            if (entry->m_dn.Format(1) == dn)
                entry->GetValues(type, values);
        }
        return values;
    }

    static CSampleDirectory* s_pDir;
};

CSampleDirectory* UpdateTest::s_pDir = nullptr;

// The name generator puts the server's name in place of the index, as in
// Servers/UpdateTest.AddRenameAndDeleteWithReadBack/slapd. GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Servers, UpdateTest, ::testing::Values(CSampleDirectory::slapd, CSampleDirectory::ds389),
                         [](const ::testing::TestParamInfo<Server>& testInfo) {
                             return CSampleDirectory::ServerName(testInfo.param);
                         });

// The replacement is a delete of the exact old value and an add of the new one in a single modify.
// The server refuses to delete a value that is not there, so the entry must still hold the number
// ending in 0102 when this test starts; afterwards it keeps 0199.
TEST_P(UpdateTest, ModifyReplacesAValueAndReadsItBack)
{
    const std::string dn = "cn=Mary Jones,ou=Sales,o=Acme,c=GB";
    CEntry entry;
    entry.m_dn.Parse(dn);
    auto toDelete = List(Attributes(Attribute("telephoneNumber", {"+44 20 7946 0102"})));
    auto toAdd = List(Attributes(Attribute("telephoneNumber", {"+44 20 7946 0199"})));
    ASSERT_TRUE(m_session.ModifyEntry(&entry, toDelete.get(), toAdd.get()));
    ASSERT_TRUE(m_session.ReadEntry(dn));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Modify: cn=Mary Jones, ou=Sales, o=Acme, c=GB", "Modify OK.", "Added."));
    EXPECT_THAT(ValuesOf(dn, "telephoneNumber"), ElementsAre("+44 20 7946 0199"));
    EXPECT_EQ(m_doc.m_entries[0]->m_bCommonName, 1);

    m_doc.ClearMessages();
    // The document already holds the entry from the first read, so the second read reports a
    // replacement and not an addition.
    ASSERT_TRUE(m_session.ReadEntry(dn));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Replaced."));
}

TEST_P(UpdateTest, AddRenameAndDeleteWithReadBack)
{
    CEntry newEntry;
    newEntry.m_dn.Parse("cn=Nora Lind,ou=Research,o=Acme,c=GB");
    // The object classes travel with the entry itself, not with either list. The class person
    // requires both cn and sn, which is why the first list carries the two.
    newEntry.m_attributes.push_back(Attribute("objectClass", {"top", "person"}));
    auto first = List(Attributes(Attribute("cn", {"Nora Lind"}), Attribute("sn", {"Lind"})));
    auto toAdd = List(Attributes(Attribute("telephoneNumber", {"+44 1223 496 0299"})));
    ASSERT_TRUE(m_session.AddEntry(&newEntry, first.get(), toAdd.get()));
    // objectClass is put in front of the attributes to add.
    ASSERT_EQ(toAdd->m_attributes.size(), 2u);
    EXPECT_EQ(toAdd->m_attributes[0].m_strType, "objectClass");
    EXPECT_THAT(toAdd->m_attributes[0].m_values, ElementsAre("top", "person"));

    ASSERT_TRUE(m_session.ReadEntry("cn=Nora Lind,ou=Research,o=Acme,c=GB"));
    EXPECT_THAT(ValuesOf("cn=Nora Lind,ou=Research,o=Acme,c=GB", "telephoneNumber"), ElementsAre("+44 1223 496 0299"));
    EXPECT_THAT(ValuesOf("cn=Nora Lind,ou=Research,o=Acme,c=GB", "objectClass"), ElementsAre("top", "person"));

    // Takes the full old DN but only the new RDN; the entry stays under ou=Research, so the later
    // calls change just the first component.
    ASSERT_TRUE(m_session.ModifyRDN("cn=Nora Lind,ou=Research,o=Acme,c=GB", "cn=Nora Lindqvist"));
    ASSERT_TRUE(m_session.ReadEntry("cn=Nora Lindqvist,ou=Research,o=Acme,c=GB"));
    // The old RDN value goes with the rename.
    EXPECT_THAT(ValuesOf("cn=Nora Lindqvist,ou=Research,o=Acme,c=GB", "cn"), ElementsAre("Nora Lindqvist"));

    ASSERT_TRUE(m_session.DeleteEntry("cn=Nora Lindqvist,ou=Research,o=Acme,c=GB"));
    EXPECT_FALSE(m_session.ReadEntry("cn=Nora Lindqvist,ou=Research,o=Acme,c=GB"));
    // The messages were not cleared since SetUp, so the list covers the whole test, down to the
    // failed read after the delete. The add writes the DN with spaces after the commas, while
    // rename and delete echo the string they were given.
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("New: cn=Nora Lind, ou=Research, o=Acme, c=GB", "New entry added to the catalog.", "Added.",
                            "Modify RDN: cn=Nora Lind,ou=Research,o=Acme,c=GB",
                            "Modify RDN OK. Changed to: cn=Nora Lindqvist", "Added.",
                            "Delete: cn=Nora Lindqvist,ou=Research,o=Acme,c=GB", "Delete OK.",
                            "Error: No such object"));
}

TEST_P(UpdateTest, RefusedUpdatesReportTheServersText)
{
    // An entry without object classes still gets the attribute, empty.
    CEntry newEntry;
    newEntry.m_dn.Parse("cn=Nobody,ou=Research,o=Acme,c=GB");
    auto first = List(Attributes(Attribute("cn", {"Nobody"})));
    auto toAdd = List({});
    EXPECT_FALSE(m_session.AddEntry(&newEntry, first.get(), toAdd.get()));
    ASSERT_EQ(toAdd->m_attributes.size(), 1u);
    EXPECT_TRUE(toAdd->m_attributes[0].m_values.empty());
    ASSERT_EQ(m_doc.m_messages.size(), 2u);
    // A search backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(m_doc.m_messages[1].rfind("Error: ", 0), 0u) << m_doc.m_messages[1];

    // Anonymous users may not write.
    m_session.Unbind();
    ASSERT_TRUE(Open(*s_pDir));
    m_doc.ClearMessages();
    EXPECT_FALSE(m_session.DeleteEntry("cn=Mary Jones,ou=Sales,o=Acme,c=GB"));
    // Each server in its own words.
    const std::string refusal =
        GetParam() == CSampleDirectory::slapd
            ? "Error: Strong(er) authentication required, modifications require authentication"
            : "Error: Insufficient access, Insufficient 'delete' privilege to delete the entry 'cn=Mary "
              "Jones,ou=Sales,o=Acme,c=GB'.";
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Delete: cn=Mary Jones,ou=Sales,o=Acme,c=GB", refusal));
    // A refusal is an answer from the server, not a broken connection, so the session stays
    // usable.
    EXPECT_TRUE(m_session.IsConnected());
}

// slapd sets the password on a plain connection; 389 Directory Server only
// over TLS, and the line after its refusal says what to choose.
TEST_P(UpdateTest, APasswordIsSetOrTheServerSaysItWantsTls)
{
    const std::string dn = "cn=Mary Jones,ou=Sales,o=Acme,c=GB";
    // Kept in a variable and not asserted at once, because the expected result depends on the
    // server.
    const bool bSet = m_session.SetPassword(dn, "Typed-Secret-77");
    if (GetParam() == CSampleDirectory::slapd) {
        ASSERT_TRUE(bSet);
        EXPECT_THAT(m_doc.m_messages, ElementsAre("Set password: " + dn, "Password set."));
        m_session.Unbind();
        // A new bind with the typed password shows that the server stored it; the message alone
        // would not.
        EXPECT_TRUE(Open(s_pDir->Host(), s_pDir->Port(), true, dn, "Typed-Secret-77"));
        return;
    }
    EXPECT_FALSE(bSet);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Set password: " + dn,
                            "Error: Confidentiality required, Operation requires a secure connection.",
                            "The server sets passwords only over TLS: choose StartTLS or LDAPS as the Security in "
                            "Configure Server."));
    m_session.Unbind();
    // The bind must fail too, which shows that the refused request left no new password behind.
    EXPECT_FALSE(Open(s_pDir->Host(), s_pDir->Port(), true, dn, "Typed-Secret-77"));
}

// The bytes of one value of a modification, as they go to the server.
std::string ModValue(const LDAPMod* mod, std::size_t i)
{
    // Built from pointer and length, so zero bytes survive. The index must stay below the null
    // pointer that ends the array, since the element is dereferenced.
    return std::string(mod->mod_bvalues[i]->bv_val, mod->mod_bvalues[i]->bv_len);
}

TEST(UpdateModListTest, BuildModListPutsDeletesBeforeAddsWithCountedValues)
{
    // The length is needed: without it the string would end at the zero byte and hold just "a".
    const std::string withZero("a\0b", 3);
    auto toDelete = List(Attributes(Attribute("mail", {"a@x", "b@x"})));
    auto toAdd = List(Attributes(Attribute("title", {"Boss"}), Attribute("mail", {"c@x", withZero})));
    // One delete and two adds give four slots: delete mail, add title, add mail, null. A server
    // applies the changes in sequence, so the deletes have to come first.
    LDAPMod** mods = CLdapSession::BuildModList(toDelete.get(), toAdd.get());
    ASSERT_NE(mods, nullptr);
    ASSERT_NE(mods[0], nullptr);
    EXPECT_EQ(mods[0]->mod_op, LDAP_MOD_DELETE | LDAP_MOD_BVALUES);
    EXPECT_STREQ(mods[0]->mod_type, "mail");
    EXPECT_EQ(ModValue(mods[0], 0), "a@x");
    EXPECT_EQ(ModValue(mods[0], 1), "b@x");
    EXPECT_EQ(mods[0]->mod_bvalues[2], nullptr);
    EXPECT_EQ(mods[1]->mod_op, LDAP_MOD_ADD | LDAP_MOD_BVALUES);
    EXPECT_STREQ(mods[1]->mod_type, "title");
    EXPECT_EQ(mods[2]->mod_op, LDAP_MOD_ADD | LDAP_MOD_BVALUES);
    EXPECT_EQ(ModValue(mods[2], 0), "c@x");
    EXPECT_EQ(ModValue(mods[2], 1), withZero);
    EXPECT_EQ(mods[3], nullptr);
    // The array belongs to the caller. The 1 frees the pointer array along with the modifications
    // in it.
    ldap_mods_free(mods, 1);

    auto empty = List({});
    // No changes give a null pointer, not an array holding only its terminator.
    EXPECT_EQ(CLdapSession::BuildModList(empty.get(), empty.get()), nullptr);
}

// The changes of an imported modify record go in their order, each with its
// operation, a replace and a whole-attribute delete among them.
TEST(UpdateModListTest, BuildModListKeepsTheOrderAndOperationOfEachChange)
{
    auto attributes = List(Attributes(Attribute("jpegPhoto", {std::string("\xFF\0\xD8", 3)}),
                                      Attribute("description", {}), Attribute("mail", {"a@x"})));
    const auto& list = attributes->m_attributes;
    // Each change only points at its attribute, so the list that owns the attributes must outlive
    // the call.
    LDAPMod** mods = CLdapSession::BuildModList(std::vector<CLdapSession::SModification>{
        {LDAP_MOD_REPLACE, &list[0]}, {LDAP_MOD_DELETE, &list[1]}, {LDAP_MOD_ADD, &list[2]}});
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(mods[0]->mod_op, LDAP_MOD_REPLACE | LDAP_MOD_BVALUES);
    EXPECT_STREQ(mods[0]->mod_type, "jpegPhoto");
    EXPECT_EQ(ModValue(mods[0], 0), std::string("\xFF\0\xD8", 3));
    EXPECT_EQ(mods[1]->mod_op, LDAP_MOD_DELETE | LDAP_MOD_BVALUES);
    EXPECT_STREQ(mods[1]->mod_type, "description");
    // A delete without values has a value array that holds just the terminator; in LDAP that
    // removes the whole attribute.
    EXPECT_EQ(mods[1]->mod_bvalues[0], nullptr);
    EXPECT_EQ(mods[2]->mod_op, LDAP_MOD_ADD | LDAP_MOD_BVALUES);
    EXPECT_EQ(ModValue(mods[2], 0), "a@x");
    EXPECT_EQ(mods[3], nullptr);
    ldap_mods_free(mods, 1);
    EXPECT_EQ(CLdapSession::BuildModList(std::vector<CLdapSession::SModification>{}), nullptr);
}

} // namespace
