#include "LdapTestClient.h"
#include "support/CSampleDirectory.h"

#include <gtest/gtest.h>
#include <ldap.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The 389 Directory Server of the tests (tools/sampledir389.sh): where it
// lives and listens, what it holds, and how its log reads.

namespace {

LdapHandle Connect(const CSampleDirectory& dir, const std::string& who = std::string(),
                   const std::string& password = std::string())
{
    LDAP* raw = nullptr;
    if (ldap_initialize(&raw, dir.Url().c_str()) != LDAP_SUCCESS)
        return LdapHandle();
    LdapHandle ld(raw);
    const int version = LDAP_VERSION3;
    ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    timeval timeout{3, 0};
    ldap_set_option(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    berval secret{password.size(), const_cast<char*>(password.data())};
    if (ldap_sasl_bind_s(ld.get(), who.c_str(), LDAP_SASL_SIMPLE, &secret, nullptr, nullptr, nullptr) !=
        LDAP_SUCCESS)
        return LdapHandle();
    return ld;
}

// The number of entries a search returns, or -1 when it fails.
int Count(LDAP* ld, const std::string& base, int scope, const char* filter = "(objectClass=*)")
{
    LDAPMessage* result = nullptr;
    const int rc = ldap_search_ext_s(ld, base.c_str(), scope, filter, nullptr, 0, nullptr, nullptr, nullptr,
                                     LDAP_NO_LIMIT, &result);
    const int count = rc == LDAP_SUCCESS ? ldap_count_entries(ld, result) : -1;
    ldap_msgfree(result);
    return count;
}

// The local addresses that listen on the port, as /proc/net/tcp writes
// them (hexadecimal, "0100007F" for 127.0.0.1).
std::vector<std::string> ListeningAddresses(int port)
{
    std::vector<std::string> addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot;
            std::string local;
            std::string remote;
            std::string state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                addresses.push_back(local.substr(0, colon));
        }
    }
    return addresses;
}

} // namespace

TEST(DirsrvDirectory389ds, HoldsTheSampleBelowItsOwnPrefixOnLoopbackOnly)
{
    std::string folder;
    {
        CSampleDirectory dir(CSampleDirectory::ds389, CSampleDirectory::sample);
        ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
        folder = dir.Directory();
        EXPECT_EQ(dir.Base(), "");
        EXPECT_EQ(dir.RootDN(), dir.BindDN());
        EXPECT_EQ(ListeningAddresses(dir.Port()), std::vector<std::string>{"0100007F"});
        // The instance is the prefix's, never the system's.
        EXPECT_TRUE(std::filesystem::exists(folder + "/root/etc/dirsrv/slapd-quor/dse.ldif"));
        EXPECT_FALSE(std::filesystem::exists("/etc/dirsrv/slapd-quor"));

        // Anyone reads both suffixes, as many entries as the sample has.
        LdapHandle anonymous = Connect(dir);
        ASSERT_TRUE(anonymous);
        EXPECT_EQ(Count(anonymous.get(), "c=SE", LDAP_SCOPE_SUBTREE) + Count(anonymous.get(), "c=GB", LDAP_SCOPE_SUBTREE),
                  51);
        // The bind identity writes.
        LdapHandle admin = Connect(dir, dir.BindDN(), dir.Password());
        ASSERT_TRUE(admin);
        EXPECT_EQ(SetDescription(admin.get(), "o=Acme,c=GB", "Changed by the harness"), LDAP_SUCCESS);
        EXPECT_NE(SetDescription(anonymous.get(), "o=Acme,c=GB", "Anonymous"), LDAP_SUCCESS);

        // Restart keeps the data and the port.
        const int port = dir.Port();
        ASSERT_TRUE(dir.Restart()) << dir.ErrorText();
        EXPECT_EQ(dir.Port(), port);
        LdapHandle again = Connect(dir);
        ASSERT_TRUE(again);
        EXPECT_EQ(Count(again.get(), "o=Acme,c=GB", LDAP_SCOPE_BASE, "(description=Changed by the harness)"), 1);
    }
    // Gone with its folder, and its process with it.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(DirsrvDirectory389ds, ItsLogReadsAsTheSlapdLogDoes)
{
    CSampleDirectory& dir = CSampleDirectory::Shared(CSampleDirectory::ds389);
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    LdapHandle ld = Connect(dir);
    ASSERT_TRUE(ld);
    dir.MarkLog();
    EXPECT_EQ(Count(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(|(cn=\"a\")(sn=Berg*))"), 5);
    EXPECT_EQ(Count(ld.get(), "ou=Nowhere,c=SE", LDAP_SCOPE_BASE), -1);

    const auto searches = dir.ReceivedSearches();
    ASSERT_EQ(searches.size(), 2u) << dir.LogSinceMark();
    EXPECT_EQ(searches[0].strBase, "ou=Tekra,o=VSK,c=SE");
    EXPECT_EQ(searches[0].nScope, 1);
    // A filter that holds quotes is read whole.
    EXPECT_EQ(searches[0].strFilter, "(|(cn=\"a\")(sn=Berg*))");
    EXPECT_TRUE(searches[0].bAnswered);
    EXPECT_EQ(searches[0].nCode, 0);
    EXPECT_EQ(searches[0].nEntries, 5);
    EXPECT_EQ(searches[1].nCode, LDAP_NO_SUCH_OBJECT);
    EXPECT_EQ(dir.ReceivedBases(), (std::vector<std::string>{"ou=Tekra,o=VSK,c=SE", "ou=Nowhere,c=SE"}));

    // An abandon, with the message id it names.
    int msgid = 0;
    ASSERT_EQ(ldap_search_ext(ld.get(), "c=SE", LDAP_SCOPE_SUBTREE, "(objectClass=*)", nullptr, 0, nullptr, nullptr,
                              nullptr, LDAP_NO_LIMIT, &msgid),
              LDAP_SUCCESS);
    ASSERT_EQ(ldap_abandon_ext(ld.get(), msgid, nullptr, nullptr), LDAP_SUCCESS);
    // A request after it, so that the server has read the abandon before it answers.
    EXPECT_GE(Count(ld.get(), "c=SE", LDAP_SCOPE_BASE), 1);
    const auto abandons = dir.ReceivedAbandons();
    ASSERT_EQ(abandons.size(), 1u) << dir.LogSinceMark();
    EXPECT_EQ(abandons[0].nMessageId, msgid);
}
