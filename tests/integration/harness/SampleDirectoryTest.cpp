/*
 * Runs slapd through CSampleDirectory and checks it from outside with plain libldap calls:
 * identity, data, access, log, pause, kill, restart, TLS and loading another LDIF. The Connect
 * helpers only prepare a handle; Bind is the first network contact, after which SearchDNs and
 * FirstValue read back what the server holds. Tests that write to, pause, kill or restart a server
 * make one of their own, while the rest use the shared servers, whose data must therefore stay as
 * loaded. A test that reads the log calls MarkLog first, because a shared server's log also holds
 * the searches of earlier tests.
 */
#include "LdapTestClient.h"
#include "support/CSampleDirectory.h"

#include <gtest/gtest.h>
#include <ldap.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lets a unique_ptr own a whole result chain. Entries taken from the chain point into it, so they
// are not freed on their own and must not be used after it.
struct MessageFreer {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
using Message = std::unique_ptr<LDAPMessage, MessageFreer>;

// Makes a handle without contacting the server, since ldap_initialize only parses the URL and
// allocates. A server that is gone therefore shows as LDAP_SERVER_DOWN from Bind, not as an empty
// handle here.
LdapHandle Connect(const std::string& url)
{
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, url.c_str()) != LDAP_SUCCESS)
        return LdapHandle();
    int version = LDAP_VERSION3;
    // libldap starts at version 2 unless configured otherwise. The version travels in the bind
    // request and StartTLS needs version 3, so it is set before the handle is used.
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Bounds the wait for a connection to three seconds, so that an unresponsive port fails the
    // test instead of hanging it.
    timeval timeout{3, 0};
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    return LdapHandle(ld);
}

// A handle that demands the server's certificate and checks it against
// caFile (none: the system's trusted certificates).
LdapHandle ConnectTls(const std::string& url, const std::string& caFile)
{
    // Nothing has been sent yet at this point, so the TLS options below are in place before the
    // first handshake.
    LdapHandle ld = Connect(url);
    if (!ld)
        return ld;
    // With demand, the handshake fails when the server sends no certificate or one that does not
    // verify.
    int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(ld.get(), LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    // With no file given the option stays untouched and the handle keeps the trust libldap is
    // configured with. The test of the untrusted CA depends on that.
    if (!caFile.empty())
        ldap_set_option(ld.get(), LDAP_OPT_X_TLS_CACERTFILE, caFile.c_str());
    // The TLS options above take effect on this handle once a new context is built, so this comes
    // last. Zero asks for a client context, not a server one.
    int client = 0;
    ldap_set_option(ld.get(), LDAP_OPT_X_TLS_NEWCTX, &client);
    return ld;
}

// Returns the LDAP result code. An empty name with an empty password is an anonymous bind.
int Bind(LDAP* ld, const std::string& dn, const std::string& password)
{
    return ldap_simple_bind_s(ld, dn.c_str(), password.c_str());
}

// The DNs a search returns (sorted), or the error code in code.
std::vector<std::string> SearchDNs(LDAP* ld, const std::string& base, int scope,
                                   const std::string& filter, int& code)
{
    std::vector<std::string> dns;
    LDAPMessage* raw = nullptr;
    // Asks for no attributes at all, as only the names of the entries are wanted.
    const char* noAttrs[] = {LDAP_NO_ATTRS, nullptr};
    timeval timeout{5, 0};
    code = ldap_search_ext_s(ld, base.c_str(), scope, filter.c_str(), const_cast<char**>(noAttrs), 0,
                             nullptr, nullptr, &timeout, LDAP_NO_LIMIT, &raw);
    // Takes ownership before the loop, so the chain is freed however the function is left. The
    // strings from ldap_get_dn are separate allocations and are freed one by one.
    Message result(raw);
    for (LDAPMessage* entry = ldap_first_entry(ld, raw); entry; entry = ldap_next_entry(ld, entry)) {
        char* dn = ldap_get_dn(ld, entry);
        dns.push_back(dn);
        ldap_memfree(dn);
    }
    // The order in which a server returns entries is not fixed. Sorting makes the list comparable,
    // so expected lists have to be written in byte order, as c=GB before c=SE.
    std::sort(dns.begin(), dns.end());
    return dns;
}

// Drops the result code, so an empty list alone does not tell a search without matches from one
// the server refused.
std::vector<std::string> SearchDNs(LDAP* ld, const std::string& base, int scope,
                                   const std::string& filter = "(objectClass=*)")
{
    int code = 0;
    return SearchDNs(ld, base, scope, filter, code);
}

// Reads the entry itself with a base search. The empty string stands for a failed search, a
// missing attribute and an empty value alike, so tests compare with a text that is not empty.
std::string FirstValue(LDAP* ld, const std::string& dn, const char* type)
{
    LDAPMessage* raw = nullptr;
    const char* attrs[] = {type, nullptr};
    if (ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)", const_cast<char**>(attrs),
                          0, nullptr, nullptr, nullptr, LDAP_NO_LIMIT, &raw) != LDAP_SUCCESS) {
        // A failed search can still leave a result message behind, which belongs to the caller.
        ldap_msgfree(raw);
        return std::string();
    }
    Message result(raw);
    LDAPMessage* entry = ldap_first_entry(ld, raw);
    berval** values = entry ? ldap_get_values_len(ld, entry, type) : nullptr;
    // Copies by length, because a value may hold zero bytes, and does so before the array it comes
    // from is freed.
    std::string value = values && values[0] ? std::string(values[0]->bv_val, values[0]->bv_len) : "";
    ldap_value_free_len(values);
    return value;
}

}  // namespace

TEST(SampleDirectory, StartsWithTheSampleIdentityFromItsConfiguration)
{
    // The port is not known beforehand, so it is only checked to be positive and then used to
    // build the expected URL.
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    EXPECT_EQ(dir.Host(), "127.0.0.1");
    EXPECT_GT(dir.Port(), 0);
    EXPECT_EQ(dir.Url(), "ldap://127.0.0.1:" + std::to_string(dir.Port()) + "/");
    EXPECT_EQ(dir.BindDN(), "cn=Quor Admin,o=VSK,c=SE");
    // A name with an empty password would not be a real authentication in LDAP, so the binds in
    // the other tests would prove nothing about the identity.
    EXPECT_FALSE(dir.Password().empty());
}

TEST(SampleDirectory, BindsAnonymouslyAndAsTheSampleIdentity)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    struct Case {
        const char* name;
        std::string dn;
        std::string password;
        int code;
    };
    // Adding a letter makes the password wrong whatever it is. An unknown name gets the same code
    // as a wrong password, so a client cannot find out which names exist.
    const Case cases[] = {
        {"anonymous", "", "", LDAP_SUCCESS},
        {"sample identity", dir.BindDN(), dir.Password(), LDAP_SUCCESS},
        {"wrong password", dir.BindDN(), dir.Password() + "x", LDAP_INVALID_CREDENTIALS},
        {"unknown name", "cn=Nobody,o=VSK,c=SE", "secret", LDAP_INVALID_CREDENTIALS},
    };
    for (const Case& c : cases) {
        // A new handle for each case keeps the outcome of one bind from affecting the next.
        LdapHandle ld = Connect(dir.Url());
        ASSERT_TRUE(ld);
        EXPECT_EQ(Bind(ld.get(), c.dn, c.password), c.code) << c.name;
    }
}

TEST(SampleDirectory, ListsTheCountriesDirectlyBelowTheRoot)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    LdapHandle ld = Connect(dir.Url());
    ASSERT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);
    EXPECT_EQ(SearchDNs(ld.get(), "", LDAP_SCOPE_ONELEVEL), (std::vector<std::string>{"c=GB", "c=SE"}));
}

// The shapes of data the program's searches rely on.
TEST(SampleDirectory, HoldsTheSampleShapes)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    LdapHandle ld = Connect(dir.Url());
    ASSERT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);

    // keldorn,tekra,vsk,se resolves one level at a time.
    EXPECT_EQ(SearchDNs(ld.get(), "", LDAP_SCOPE_ONELEVEL, "(c=se)"), std::vector<std::string>{"c=SE"});
    // Each step searches below the DN the step before it found. These attributes compare without
    // regard to case, so vsk finds o=VSK.
    EXPECT_EQ(SearchDNs(ld.get(), "c=SE", LDAP_SCOPE_ONELEVEL, "(o=vsk)"),
              std::vector<std::string>{"o=VSK,c=SE"});
    EXPECT_EQ(SearchDNs(ld.get(), "o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(ou=tekra)"),
              std::vector<std::string>{"ou=Tekra,o=VSK,c=SE"});
    // The value Erik Keldorn does not equal keldorn, which is why the filter offers sn as a second
    // way to match.
    EXPECT_EQ(SearchDNs(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(|(cn=keldorn)(sn=keldorn))"),
              std::vector<std::string>{"cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"});

    struct Case {
        const char* what;
        const char* base;
        int scope;
        const char* filter;
        std::vector<std::string> dns;
    };
    // DNs come back as UTF-8 and are compared byte for byte. In the last case each hexadecimal
    // escape ends because r and m are not hexadecimal digits; a letter from a to f there would
    // become part of it. A one-level search leaves out its base, so the unit without children
    // gives an empty list.
    const Case cases[] = {
        {"multi-valued RDN", "o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(uid=aberg)",
         {"cn=Ann Berg+uid=aberg,ou=Ekonomi,o=VSK,c=SE"}},
        // slapd writes the comma of a value as \2C.
        {"escaped comma", "c=GB", LDAP_SCOPE_SUBTREE, "(uid=jsmith)", {"cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"}},
        {"alias", "o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(objectClass=alias)", {"ou=Teknik,o=VSK,c=SE"}},
        {"unit without children", "ou=Arkiv,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(objectClass=*)", {}},
        {"shared first letters", "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(sn=Bergs*)",
         {"cn=Bj\xc3\xb6rn Bergstr\xc3\xb6m,ou=Tekra,o=VSK,c=SE"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchDNs(ld.get(), c.base, c.scope, c.filter), c.dns) << c.what;

    // Lower bounds, not exact numbers, so that the sample can gain people in this unit without
    // breaking the test.
    EXPECT_GE(SearchDNs(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL).size(), 25u);
    EXPECT_GE(SearchDNs(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(sn=Berg*)").size(), 5u);
    // In a postal address the dollar sign separates the lines, and the value comes back with it
    // unchanged.
    EXPECT_EQ(FirstValue(ld.get(), "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "postalAddress"),
              "Storgatan 1 $ 111 22 Stockholm $ Sweden");
}

TEST(SampleDirectory, AnonymousReadsButOnlyTheSampleIdentityWrites)
{
    // Has its own server, because the write would otherwise change the data the shared one shows
    // to other tests.
    CSampleDirectory dir;
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const std::string dn = "ou=Arkiv,o=VSK,c=SE";

    LdapHandle anonymous = Connect(dir.Url());
    ASSERT_EQ(Bind(anonymous.get(), "", ""), LDAP_SUCCESS);
    // The refusal asks for authentication, since this handle has no identity whose rights could be
    // weighed.
    EXPECT_EQ(SetDescription(anonymous.get(), dn, "changed"), LDAP_STRONG_AUTH_REQUIRED);

    LdapHandle admin = Connect(dir.Url());
    ASSERT_EQ(Bind(admin.get(), dir.BindDN(), dir.Password()), LDAP_SUCCESS);
    EXPECT_EQ(SetDescription(admin.get(), dn, "changed"), LDAP_SUCCESS);
    // Read over the anonymous connection, which shows that the change is stored and visible to
    // others.
    EXPECT_EQ(FirstValue(anonymous.get(), dn, "description"), "changed");
}

TEST(SampleDirectory, ReportsTheFiltersItReceivedSinceTheMark)
{
    CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    LdapHandle ld = Connect(dir.Url());
    ASSERT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);
    // Sent before the mark, so it must be missing from the lists below.
    SearchDNs(ld.get(), "", LDAP_SCOPE_ONELEVEL, "(c=xx)");

    dir.MarkLog();
    SearchDNs(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(|(cn=keldorn)(sn=keldorn))");
    // slapd logs types by their schema names and values normalized.
    SearchDNs(ld.get(), "", LDAP_SCOPE_ONELEVEL, "(&(objectclass=country)(c=SE))");
    EXPECT_EQ(dir.ReceivedFilters(),
              (std::vector<std::string>{"(|(cn=keldorn)(sn=keldorn))", "(&(objectClass=country)(c=se))"}));
    // The lists follow the order of the requests. An empty base keeps its place as an empty
    // string, so bases and filters stay in step.
    EXPECT_EQ(dir.ReceivedBases(), (std::vector<std::string>{"ou=Tekra,o=VSK,c=SE", ""}));

    dir.MarkLog();
    EXPECT_TRUE(dir.ReceivedFilters().empty());
}

TEST(SampleDirectory, PausedServerAnswersOnlyAfterResume)
{
    CSampleDirectory dir;
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    LdapHandle ld = Connect(dir.Url());
    // Binds before the pause, since a paused server could not answer the bind.
    ASSERT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);

    ASSERT_TRUE(dir.Pause());
    int id = 0;
    // The asynchronous call returns once the request is written, without waiting for the server to
    // read it. A synchronous search would block here.
    ASSERT_EQ(ldap_search_ext(ld.get(), "", LDAP_SCOPE_ONELEVEL, "(objectClass=*)", nullptr, 0, nullptr,
                              nullptr, nullptr, LDAP_NO_LIMIT, &id),
              LDAP_SUCCESS);
    LDAPMessage* raw = nullptr;
    // Waits 0.3 seconds. A return of 0 means that time ran out, whereas a lost connection would
    // give -1.
    timeval shortWait{0, 300000};
    EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &shortWait, &raw), 0);
    EXPECT_TRUE(dir.IsRunning());

    ASSERT_TRUE(dir.Resume());
    timeval longWait{5, 0};
    // Waits for the same message id, so it is the request sent during the pause that gets
    // answered, not a repeated one. The two entries are c=GB and c=SE.
    ASSERT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &longWait, &raw), LDAP_RES_SEARCH_RESULT);
    Message result(raw);
    EXPECT_EQ(ldap_count_entries(ld.get(), raw), 2);
}

TEST(SampleDirectory, KilledServerIsGoneAndRestartKeepsPortAndData)
{
    CSampleDirectory dir;
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const int port = dir.Port();
    {
        LdapHandle admin = Connect(dir.Url());
        ASSERT_EQ(Bind(admin.get(), dir.BindDN(), dir.Password()), LDAP_SUCCESS);
        ASSERT_EQ(SetDescription(admin.get(), "o=Acme,c=GB", "kept across restarts"), LDAP_SUCCESS);
    }

    ASSERT_TRUE(dir.Kill());
    EXPECT_FALSE(dir.IsRunning());
    LdapHandle refused = Connect(dir.Url());
    // The handle itself was made without trouble; the refused connection shows only at the bind.
    EXPECT_EQ(Bind(refused.get(), "", ""), LDAP_SERVER_DOWN);

    ASSERT_TRUE(dir.Restart()) << dir.ErrorText();
    EXPECT_TRUE(dir.IsRunning());
    // The port has to stay the same for a URL handed out earlier to remain usable.
    EXPECT_EQ(dir.Port(), port);
    LdapHandle ld = Connect(dir.Url());
    ASSERT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);
    // The value was written before the kill, so finding it shows that the restart does not load
    // the sample afresh.
    EXPECT_EQ(FirstValue(ld.get(), "o=Acme,c=GB", "description"), "kept across restarts");

    // A running server restarts too; its log mark moves past the restart.
    ASSERT_TRUE(dir.Restart()) << dir.ErrorText();
    EXPECT_TRUE(dir.ReceivedFilters().empty());
    LdapHandle again = Connect(dir.Url());
    EXPECT_EQ(Bind(again.get(), "", ""), LDAP_SUCCESS);
}

TEST(SampleDirectory, DestructorStopsTheServerAndRemovesItsDirectory)
{
    // Copies kept outside the block, as the object they come from is gone when they are needed.
    std::string directory;
    std::string url;
    {
        CSampleDirectory dir;
        ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
        ASSERT_TRUE(dir.Pause());  // a paused server must stop as well
        directory = dir.Directory();
        url = dir.Url();
        // Shows that the folder was there and in use, so that its absence afterwards means it was
        // removed.
        EXPECT_TRUE(std::filesystem::exists(directory + "/slapd.conf"));
    }
    EXPECT_FALSE(std::filesystem::exists(directory));
    LdapHandle ld = Connect(url);
    EXPECT_EQ(Bind(ld.get(), "", ""), LDAP_SERVER_DOWN);
}

TEST(SampleDirectory, TlsServerOffersLdapsAndStartTlsUnderItsOwnCA)
{
    const CSampleDirectory& dir = CSampleDirectory::SharedTls();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    ASSERT_TRUE(dir.HasTls());
    EXPECT_GT(dir.LdapsPort(), 0);
    // Two ports because ldaps speaks TLS from the first byte, while StartTLS upgrades a connection
    // on the plain port.
    EXPECT_NE(dir.LdapsPort(), dir.Port());
    EXPECT_EQ(dir.LdapsUrl(), "ldaps://127.0.0.1:" + std::to_string(dir.LdapsPort()) + "/");
    EXPECT_EQ(dir.CAFile(), dir.Directory() + "/tls/ca.crt");
    // The CA signed the server's certificate and nothing else can be signed.
    EXPECT_TRUE(std::filesystem::exists(dir.CAFile()));
    EXPECT_FALSE(std::filesystem::exists(dir.Directory() + "/tls/ca.key"));

    LdapHandle ldaps = ConnectTls(dir.LdapsUrl(), dir.CAFile());
    ASSERT_EQ(Bind(ldaps.get(), dir.BindDN(), dir.Password()), LDAP_SUCCESS);
    EXPECT_EQ(SearchDNs(ldaps.get(), "", LDAP_SCOPE_ONELEVEL), (std::vector<std::string>{"c=GB", "c=SE"}));

    LdapHandle startTls = ConnectTls(dir.Url(), dir.CAFile());
    // Must come before the bind, so that the bind already travels encrypted.
    ASSERT_EQ(ldap_start_tls_s(startTls.get(), nullptr, nullptr), LDAP_SUCCESS);
    EXPECT_EQ(Bind(startTls.get(), "", ""), LDAP_SUCCESS);

    // The system's trusted certificates do not include the throw-away CA.
    LdapHandle untrusted = ConnectTls(dir.LdapsUrl(), std::string());
    // The handshake fails before any LDAP message is exchanged, so there is no result code from
    // the server. The ldaps bind above shows that the server itself is up.
    EXPECT_EQ(Bind(untrusted.get(), "", ""), LDAP_SERVER_DOWN);
}

TEST(SampleDirectory, TlsServerRestartsWithItsPortsAndCertificates)
{
    // Not the shared TLS server, whose users would lose their connections in the restart.
    CSampleDirectory dir(std::string(), "127.0.0.1");
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const int port = dir.Port();
    const int ldapsPort = dir.LdapsPort();
    std::ifstream before(dir.CAFile());
    // Keeps the contents, because the file could be replaced under the same name. The extra
    // parentheses stop the line from being read as a function declaration.
    const std::string ca((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    // An unreadable file also gives an empty string, and two of those would compare equal after
    // the restart.
    ASSERT_FALSE(ca.empty());

    ASSERT_TRUE(dir.Restart()) << dir.ErrorText();
    EXPECT_EQ(dir.Port(), port);
    EXPECT_EQ(dir.LdapsPort(), ldapsPort);
    std::ifstream after(dir.CAFile());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), ca);
    LdapHandle ld = ConnectTls(dir.LdapsUrl(), dir.CAFile());
    EXPECT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);
}

TEST(SampleDirectory, LoadsAnotherLdifWhenGivenOne)
{
    char path[] = "/tmp/quor-harness-ldif-XXXXXX";
    // mkstemp creates the file and writes its name over the X characters, which is why path is a
    // writable array.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The block closes the stream, so that the whole file is written before the server loads
        // it.
        std::ofstream out(path);
        // A blank line separates the records, and the parent comes before its child.
        out << "dn: c=NO\nobjectClass: country\nc: NO\n\n"
               "dn: o=Fjord,c=NO\nobjectClass: organization\no: Fjord\n";
    }
    {
        CSampleDirectory dir(path);
        ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
        LdapHandle ld = Connect(dir.Url());
        ASSERT_EQ(Bind(ld.get(), "", ""), LDAP_SUCCESS);
        // Exactly these two entries, so the sample is not loaded alongside the given file.
        EXPECT_EQ(SearchDNs(ld.get(), "", LDAP_SCOPE_SUBTREE),
                  (std::vector<std::string>{"c=NO", "o=Fjord,c=NO"}));
        // The identity binds even though the data does not hold its entry.
        LdapHandle admin = Connect(dir.Url());
        EXPECT_EQ(Bind(admin.get(), dir.BindDN(), dir.Password()), LDAP_SUCCESS);
    }
    std::remove(path);
}
