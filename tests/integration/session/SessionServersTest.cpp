#include "CSessionFixture.h"
#include "integration/harness/LdapTestClient.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Server = CSampleDirectory::Server;

bool HasErrorLine(const std::vector<std::string>& messages)
{
    return std::any_of(messages.begin(), messages.end(),
                       [](const std::string& line) { return line.rfind("Error:", 0) == 0; });
}

// The sample directory on slapd (one tree from the root) and on 389
// Directory Server (the suffixes c=SE and c=GB, whose root is not the root):
// what a user does gives the same entries on both, except where a server
// differs on purpose, which each case names.
class ServersTest : public CSessionFixture, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
        Dir().MarkLog();
    }

    CSampleDirectory& Dir() const { return CSampleDirectory::Shared(GetParam()); }
    bool Is389() const { return GetParam() == CSampleDirectory::ds389; }

    // The names of the sample's entries right below dn, as the file has them.
    static std::set<std::string> ChildrenInTheSample(const std::string& dn)
    {
        std::set<std::string> children;
        std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/sample/sample.ldif");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("dn: ", 0) != 0)
                continue;
            const std::string name = line.substr(4);
            const auto comma = name.find(',');
            if (comma != std::string::npos && name.substr(comma + 1) == dn)
                children.insert(name);
        }
        return children;
    }
};

INSTANTIATE_TEST_SUITE_P(Servers, ServersTest, ::testing::Values(CSampleDirectory::slapd, CSampleDirectory::ds389),
                         [](const ::testing::TestParamInfo<Server>& testInfo) {
                             return CSampleDirectory::ServerName(testInfo.param);
                         });

struct SFindRow {
    const char* typed;
    bool bApprox;
    const char* dn;
};

TEST_P(ServersTest, FindsTheSameEntries)
{
    const SFindRow rows[] = {
        {"keldorn,tekra,vsk,se", false, "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"},
        {"keldorn,stockholm,se", false, "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"},
        {"acme,gb", false, "o=Acme,c=GB"},
        {"cn=Mary Jones, ou=Sales, o=Acme, c=GB", false, "cn=Mary Jones,ou=Sales,o=Acme,c=GB"},
        {"bergström,tekra,vsk,se", false, "cn=Björn Bergström,ou=Tekra,o=VSK,c=SE"},
        {"åsa ek,tekra,vsk,se", false, "cn=Åsa Ek,ou=Tekra,o=VSK,c=SE"},
        {"cn=Ann Berg+uid=aberg, ekonomi, vsk, se", false, "cn=Ann Berg+ uid=aberg,ou=Ekonomi,o=VSK,c=SE"},
        {"keldorn,tekro,vsk,se", true, "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"},
    };
    for (const SFindRow& row : rows) {
        SCOPED_TRACE(row.typed);
        m_doc.ClearDocument();
        m_doc.ClearMessages();
        ASSERT_TRUE(m_session.SearchFor(row.bApprox, row.typed)) << ::testing::PrintToString(m_doc.m_messages);
        ASSERT_EQ(m_doc.m_nEntries, 1);
        EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), row.dn);
        EXPECT_FALSE(HasErrorLine(m_doc.m_messages)) << ::testing::PrintToString(m_doc.m_messages);
    }
}

// The root on 389 Directory Server is not the root: a one-level search of
// it is answered from the default naming context (c=SE) alone. Browse of the
// root lists the naming contexts instead, so both countries show.
TEST_P(ServersTest, BrowseListsTheSameEntries)
{
    // The root: the countries, read as entries on both.
    EXPECT_EQ(m_session.BrowseUnderUFN(false, ""), 2);
    EXPECT_THAT(EntryDNs(), ElementsAre("c=GB", "c=SE"));
    EXPECT_FALSE(HasErrorLine(m_doc.m_messages)) << ::testing::PrintToString(m_doc.m_messages);

    for (const std::string dn : {"o=VSK,c=SE", "ou=Tekra,o=VSK,c=SE", "o=Acme,c=GB"}) {
        SCOPED_TRACE(dn);
        m_doc.ClearDocument();
        m_doc.ClearMessages();
        const std::set<std::string> expected = ChildrenInTheSample(dn);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(m_session.BrowseUnderDN(dn), static_cast<int>(expected.size()));
        std::set<std::string> listed;
        for (const auto& entry : m_doc.m_entries)
            listed.insert(entry->m_dn.Format(1));
        // The multi-valued RDN is written back with a blank after its "+".
        std::set<std::string> written;
        for (std::string name : expected) {
            if (const auto plus = name.find('+'); plus != std::string::npos)
                name.insert(plus + 1, " ");
            written.insert(name);
        }
        EXPECT_EQ(listed, written);
    }
}

// A name that exists, four levels down: the whole-name lookup, the level
// search below the part the server matched, the read; nothing else.
TEST_P(ServersTest, AFindOfAnExistingNameSendsThreeSearches)
{
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se")) << ::testing::PrintToString(m_doc.m_messages);
    const auto searches = Dir().ReceivedSearches();
    ASSERT_EQ(searches.size(), 3u) << Dir().LogSinceMark();
    EXPECT_EQ(searches[0].nScope, LDAP_SCOPE_BASE);
    EXPECT_EQ(searches[1].nScope, LDAP_SCOPE_ONELEVEL);
    EXPECT_EQ(searches[1].nEntries, 1);
    EXPECT_EQ(searches[2].nScope, LDAP_SCOPE_BASE);
    // 389 Directory Server logs names in lower case.
    std::string read = searches[2].strBase;
    std::transform(read.begin(), read.end(), read.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(read, "cn=erik keldorn,ou=tekra,o=vsk,c=se");
}

// slapd dereferences the alias ou=Teknik; 389 Directory Server answers
// with the alias itself, and the lookup ends at once with one line.
TEST_P(ServersTest, AFindThroughAnAliasEndsOnEveryServer)
{
    const bool bFound = m_session.SearchFor(false, "keldorn,teknik,vsk,se");
    if (!Is389()) {
        ASSERT_TRUE(bFound) << ::testing::PrintToString(m_doc.m_messages);
        ASSERT_EQ(m_doc.m_nEntries, 1);
        EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE");
        return;
    }
    EXPECT_FALSE(bFound);
    EXPECT_TRUE(m_session.HasFailed());
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,teknik,vsk,se",
                            "Searching (exact) for: keldorn under ou=teknik,o=vsk,c=se",
                            "Dereferencing: ou=teknik,o=vsk,c=se",
                            "Error: The alias ou=teknik,o=vsk,c=se cannot be dereferenced by this server."));
    // The name, the level search that finds nothing below the alias, the
    // read of the alias, the one dereferencing search.
    EXPECT_EQ(Dir().ReceivedSearches().size(), 4u) << Dir().LogSinceMark();
}

TEST_P(ServersTest, BindsUnderANameWithTheRightPasswordOnly)
{
    m_session.Unbind();
    m_doc.ClearMessages();
    ASSERT_TRUE(OpenAsAdmin(Dir())) << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_FALSE(HasErrorLine(m_doc.m_messages));
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));

    m_session.Unbind();
    m_doc.ClearMessages();
    EXPECT_FALSE(Open(Dir().Host(), Dir().Port(), true, Dir().BindDN(), "not-the-password"));
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Error: Invalid credentials")));
}

// 389 Directory Server looks through at most so many entries for a search
// whose filter it cannot answer from an index, as the level filters' ou and
// l are by default: the matches found before the limit are kept.
TEST(ServersLookThroughTest, MatchesFoundBeforeTheLimitAreKeptOn389ds)
{
    CSampleDirectory& dir = CSampleDirectory::Shared(CSampleDirectory::ds389);
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const std::string config = "cn=config,cn=ldbm database,cn=plugins,cn=config";
    const auto setLimit = [&dir, &config](const char* limit) {
        LDAP* raw = nullptr;
        if (ldap_initialize(&raw, dir.Url().c_str()) != LDAP_SUCCESS)
            return false;
        LdapHandle ld(raw);
        const int version = LDAP_VERSION3;
        ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
        berval password{dir.Password().size(), const_cast<char*>(dir.Password().data())};
        if (ldap_sasl_bind_s(ld.get(), dir.RootDN().c_str(), LDAP_SASL_SIMPLE, &password, nullptr, nullptr,
                             nullptr) != LDAP_SUCCESS)
            return false;
        char* values[] = {const_cast<char*>(limit), nullptr};
        LDAPMod mod{};
        mod.mod_op = LDAP_MOD_REPLACE;
        mod.mod_type = const_cast<char*>("nsslapd-lookthroughlimit");
        mod.mod_values = values;
        LDAPMod* mods[] = {&mod, nullptr};
        return ldap_modify_ext_s(ld.get(), config.c_str(), mods, nullptr, nullptr) == LDAP_SUCCESS;
    };
    // ou=Tekra's first entry is Erik Keldorn; Maria Andersson comes seventh.
    ASSERT_TRUE(setLimit("3"));
    const struct Restore {
        decltype(setLimit)& set;
        ~Restore() { set("5000"); }
    } restore{setLimit};

    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind(dir.Host(), dir.Port(), false, "", "", 0, 0));
    ASSERT_TRUE(session.SetAttributeList({"cn", "sn"}));
    doc.ClearMessages();
    ASSERT_TRUE(session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(doc.m_messages, Contains("Showing 1 matches: the server's administrative limit stopped the rest."));
    ASSERT_EQ(doc.m_nEntries, 1);
    EXPECT_EQ(doc.m_entries[0]->m_dn.Format(1), "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE");

    doc.ClearMessages();
    EXPECT_FALSE(session.SearchFor(false, "andersson,tekra,vsk,se"));
    EXPECT_THAT(doc.m_messages, Contains("Error: Administrative limit exceeded"));
    EXPECT_EQ(doc.m_nEntries, 1);
    session.Unbind();
}

} // namespace
