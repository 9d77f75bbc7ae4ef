#include "session/CLdapSession.h"
#include "model/CDN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SFilterCase {
    const char* list;
    bool bExact;
    // A std::string, since one value holds a zero byte at which a C string would end.
    std::string value;
    const char* filter;
};

TEST(BuildFilterTest, TermsPerAttributeWithTheValueAsData)
{
    // An empty list ignores the value. Parentheses, backslash and zero byte become \28, \29, \5c
    // and \00, so a value cannot add terms, while an asterisk stays a wildcard.
    const SFilterCase cases[] = {
        {"", true, "x", "objectClass=*"},
        {"o,co,l", true, "se", "(|(o=se)(co=se)(l=se))"},
        {"o,co,l", false, "se", "(|(o~=se)(co~=se)(l~=se))"},
        {"cn", true, "\"Berg, Ann\"", "(|(cn=Berg, Ann))"},
        {"cn", true, "ber*", "(|(cn=ber*))"},
        // A run of asterisks is one wildcard: the library refuses an empty
        // part between two.
        {"cn", true, "ber**g", "(|(cn=ber*g))"},
        {"cn,sn", true, "***", "(|(cn=*)(sn=*))"},
        {"cn,sn", true, "x)(objectClass=*", "(|(cn=x\\29\\28objectClass=*)(sn=x\\29\\28objectClass=*))"},
        {"cn", true, "Smith (Sales)", "(|(cn=Smith \\28Sales\\29))"},
        {"cn", true, "a\\b", "(|(cn=a\\5cb))"},
        {"cn", true, std::string("a\0b", 3), "(|(cn=a\\00b))"},
        // A lone quote is not a pair.
        {"cn", true, "\"", "(|(cn=\"))"},
    };
    for (const SFilterCase& c : cases)
        EXPECT_EQ(CLdapSession::BuildFilter(c.list, c.bExact, c.value), c.filter) << c.value;
}

TEST(FriendlyDNTest, DropsTheWellKnownTypes)
{
    // The type l is kept: l=North stays whole where ou=Sales becomes Sales.
    const std::pair<const char*, const char*> cases[] = {
        {"cn=Ann Berg, ou=Sales, o=Acme, c=SE", "Ann Berg, Sales, Acme, SE"},
        {"uid=ab, l=North, o=Acme", "ab, l=North, Acme"},
        {"cn=A;o=B", "A,B"},
        {"no type", ""},
        {"cn=\"x, o=y\",o=Z", "\"x, o=y\",Z"},
        // An escaped character belongs to the value and is shown as the
        // person wrote it; inside quotes the text stays as written.
        {"cn=Smith\\, John,ou=Sales", "Smith, John,Sales"},
        {"cn=Smith\\2C John,ou=Sales", "Smith, John,Sales"},
        {"cn=x\\,c=y,o=Z", "x,c=y,Z"},
        {"cn=a\\\"b,o=Z", "a\"b,Z"},
        {"cn=\"a\\\"b, c\",o=Z", "\"a\\\"b, c\",Z"},
        {"cn=a\\\\b\\,o=Z", "a\\b,o=Z"},
        {"cn=a\\00b,o=Z", "a\\00b,Z"},
        {"cn=GB\\", "GB\\"},
    };
    for (const auto& [dn, text] : cases)
        EXPECT_EQ(CLdapSession::FriendlyDN(dn), text) << dn;
}

TEST(CountDNComponentsTest, CountsSeparatingCommasOnly)
{
    // Unlike in FriendlyDN, a semicolon separates nothing here: the fourth name counts 2. After an
    // escaped backslash the comma separates again.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"c=SE", 1},
        {"cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", 4},
        {"cn=\"Berg, Ann\",o=VSK;c=SE", 2},
        {"cn=Smith\\, John,ou=Sales,o=Acme,c=GB", 4},
        {"cn=a\\\\,o=b", 2},
    };
    for (const auto& [dn, count] : cases)
        EXPECT_EQ(CLdapSession::CountDNComponents(dn), count) << dn;
}

// The value of the one attribute of a one-RDN name, as libldap's parser
// reads the name; "no name" when it refuses it.
std::string LibldapValue(const std::string& name)
{
    LDAPDN dn = nullptr;
    if (ldap_str2dn(name.c_str(), &dn, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS)
        return "no name";
    std::string value = "not one value";
    if (dn != nullptr && dn[0] != nullptr && dn[1] == nullptr && dn[0][0] != nullptr && dn[0][1] == nullptr)
        value.assign(dn[0][0]->la_value.bv_val, dn[0][0]->la_value.bv_len);
    ldap_dnfree(dn);
    return value;
}

// The server takes the name apart as libldap does, so a name built from a
// value must give back exactly that value there, wherever a character that
// the parser treats specially stands in it.
TEST(EscapeValueTest, LibldapReadsBackExactlyTheValue)
{
    const std::string specials[] = {",", "+", "\"", "\\", "<", ">", ";", "=", "#",
                                    " ", "\t", "\n", "\r", std::string(1, '\0')};
    for (const std::string& special : specials) {
        for (const std::string& value : {special + "x", "x" + special + "y", "x" + special, special, special + special}) {
            EXPECT_EQ(LibldapValue("cn=" + CDN::EscapeValue(value)), value)
                << "value with byte " << static_cast<int>(special[0]) << ": " << CDN::EscapeValue(value);
        }
    }
}

} // namespace

namespace {

struct SContextCase {
    const char* name;
    const char* typed;  // as typed in the UFN box
    std::vector<std::string> contexts;
    std::vector<std::string> matches;
};

const std::vector<std::string> kContexts = {"dc=example,dc=org", "dc=example,dc=com", "o=VSK,c=SE"};

// The least specific components of a typed name against the server's
// naming contexts: every RDN of a context must be matched, by value when
// the type was guessed, by type and value when it was written.
TEST(NamingContextTest, TheTopOfANameMatchesTheContextsItsComponentsName)
{
    const SContextCase cases[] = {
        {"people,example,org", "people,example,org", kContexts, {"dc=example,dc=org"}},
        {"context_itself", "example,org", kContexts, {"dc=example,dc=org"}},
        {"case_and_blanks", " People , EXAMPLE , Org ", kContexts, {"dc=example,dc=org"}},
        {"country_and_organisation", "keldorn,tekra,vsk,se", kContexts, {"o=VSK,c=SE"}},
        {"written_types", "ou=People, dc=example, dc=org", kContexts, {"dc=example,dc=org"}},
        {"written_type_that_differs", "ou=People, o=example, dc=org", kContexts, {}},
        {"too_short", "org", kContexts, {}},
        {"no_such_top", "people,example,net", kContexts, {}},
        // The longest context that matches wins; equally long ones are all offered.
        {"longest", "ann,people,example,org", {"dc=org", "dc=example,dc=org"}, {"dc=example,dc=org"}},
        {"several", "ann,example,org", {"dc=example,dc=org", "o=Example,l=Org"},
         {"dc=example,dc=org", "o=Example,l=Org"}},
        // A context value holds escapes as the server writes them; a quoted
        // typed value is compared without its quotes.
        {"escaped_comma", "ann,\"Research, Development\",org", {"ou=Research\\, Development,dc=org"},
         {"ou=Research\\, Development,dc=org"}},
        {"multi_valued_context_rdn", "ann,example,org", {"dc=example+o=Example,dc=org"},
         {"dc=example+o=Example,dc=org"}},
    };
    for (const SContextCase& c : cases) {
        CDN name;
        name.ParseDisplay(c.typed);
        EXPECT_EQ(CLdapSession::MatchNamingContexts(name, c.contexts), c.matches) << c.name;
    }
}

} // namespace
