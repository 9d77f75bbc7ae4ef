/*
 * Checks three static functions of CLdapSession that work on text alone, so the tests need no
 * server and no open session. BuildFilter turns an attribute list and a value into a search
 * filter; the other two take a written name apart. Each test runs a table of inputs and prints the
 * input of a failing row.
 */
#include "session/CLdapSession.h"

#include <gtest/gtest.h>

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

} // namespace
