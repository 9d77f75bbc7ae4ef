/*
 * Checks the parser of LDAP search filters. Parse either gives back the filter in the form to be
 * sent, or leaves the caller's string alone and fills a fault with an offset and a reason.
 * Accepted filters are also put to the LDAP library, so that the parser doesn't pass what the
 * library would refuse. The other tests pin down where and why a malformed filter is refused, the
 * bound on nesting, and how FaultText turns a byte offset into a character position for the user.
 */
#include "session/CLdapFilter.h"

#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <ldap.h>

#include <memory>
#include <string>

namespace {

// Lets unique_ptr release the handle through the library, which owns what is behind the pointer; a
// plain delete would be wrong for it.
struct CUnbindHandle {
    void operator()(LDAP* ld) const { ldap_unbind_ext(ld, nullptr, nullptr); }
};

// The library encodes a request's filter before it connects: a handle
// whose server cannot exist tells whether it takes the filter, and sends
// nothing anywhere.
bool LibraryTakes(const std::string& filter)
{
    // Made on the first call and shared by the later ones, then released when the program ends.
    static const std::unique_ptr<LDAP, CUnbindHandle> ld([] {
        LDAP* raw = nullptr;
        // An "ldapi" URL names a local socket by its path, with each "/" written as %2F, so no
        // network address is involved.
        ldap_initialize(&raw, "ldapi://%2Fnonexistent%2Fquor-filter-check");
        return raw;
    }());
    int msgid = 0;
    // The search is expected to fail, since there is no server to reach. Any result other than
    // LDAP_FILTER_ERROR therefore counts as the filter being taken.
    return ldap_search_ext(ld.get(), "o=x", LDAP_SCOPE_BASE, filter.c_str(), nullptr, 0, nullptr, nullptr, nullptr,
                           0, &msgid) != LDAP_FILTER_ERROR;
}

// A filter as the user types it, and the form in which Parse must hand it on.
struct SGoodCase {
    std::string text;
    std::string sent;
};

TEST(CLdapFilter, EveryFormOfTheGrammarIsTakenAndSentAsWritten)
{
    // Blanks are dropped only where they stand outside an item: "(& (cn=a) (sn=b) )" becomes
    // "(&(cn=a)(sn=b))", but "(cn= Kelly )" keeps both of its blanks, as they belong to the value.
    const SGoodCase cases[] = {
        {"(cn=Kelly)", "(cn=Kelly)"},
        {"(cn=*)", "(cn=*)"},
        {"(cn=Kel*)", "(cn=Kel*)"},
        {"(cn=*ly)", "(cn=*ly)"},
        {"(cn=K*l*y)", "(cn=K*l*y)"},
        {"(cn=)", "(cn=)"},
        {"(cn=Kelly Smith)", "(cn=Kelly Smith)"},
        {"(cn= Kelly )", "(cn= Kelly )"},
        {"(uidNumber>=1000)", "(uidNumber>=1000)"},
        {"(uidNumber<=1000)", "(uidNumber<=1000)"},
        {"(sn~=Smyth)", "(sn~=Smyth)"},
        {"(cn;lang-de=Köln)", "(cn;lang-de=Köln)"},
        {"(userCertificate;binary=*)", "(userCertificate;binary=*)"},
        {"(2.5.4.3=Kelly)", "(2.5.4.3=Kelly)"},
        {"(1.3.6.1.4.1.1466.0=x)", "(1.3.6.1.4.1.1466.0=x)"},
        {"(x-custom-attr=1)", "(x-custom-attr=1)"},
        // Escapes stay as written; any byte above ASCII is value text.
        {"(cn=a\\2ab\\28\\29\\5c\\00)", "(cn=a\\2ab\\28\\29\\5c\\00)"},
        {"(cn=\\C3\\B6)", "(cn=\\C3\\B6)"},
        {"(description=~!@#$%^&|=<>?/'\",;:[]{})", "(description=~!@#$%^&|=<>?/'\",;:[]{})"},
        // Extensible matches in their three forms.
        {"(cn:caseExactMatch:=Kelly)", "(cn:caseExactMatch:=Kelly)"},
        {"(cn:dn:2.5.13.5:=Kelly)", "(cn:dn:2.5.13.5:=Kelly)"},
        {"(o:dn:=VSK)", "(o:dn:=VSK)"},
        {"(o:DN:=VSK)", "(o:DN:=VSK)"},
        {"(cn:=Kelly)", "(cn:=Kelly)"},
        {"(:dn:2.5.13.5:=Kelly)", "(:dn:2.5.13.5:=Kelly)"},
        {"(:caseIgnoreMatch:=kelly)", "(:caseIgnoreMatch:=kelly)"},
        {"(dn:=x)", "(dn:=x)"},
        {"(cn:dnQualifierMatch:=x)", "(cn:dnQualifierMatch:=x)"},
        // Sets, empty ones too (absolute true and false).
        {"(&(objectClass=person)(cn=K*))", "(&(objectClass=person)(cn=K*))"},
        {"(|(cn=a)(sn=b)(mail=*))", "(|(cn=a)(sn=b)(mail=*))"},
        {"(!(cn=a))", "(!(cn=a))"},
        {"(&(|(a=1)(!(b=2)))(c>=3))", "(&(|(a=1)(!(b=2)))(c>=3))"},
        {"(&)", "(&)"},
        {"(|)", "(|)"},
        // Blanks around the filter and between the filters of a set go.
        {"  (cn=Kelly)\t", "(cn=Kelly)"},
        {"(& (cn=a) (sn=b) )", "(&(cn=a)(sn=b))"},
        {"(! (cn=a) )", "(!(cn=a))"},
        // A bare item is parenthesized, as ldapsearch takes it.
        {"cn=Kel*", "(cn=Kel*)"},
        {" sn~=Smyth ", "(sn~=Smyth)"},
        {"cn:dn:=x", "(cn:dn:=x)"},
    };
    for (const SGoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The starting text makes sure that a Parse which returns true without setting the result
        // fails the comparison below.
        std::string filter = "unchanged";
        CLdapFilter::SFault fault;
        ASSERT_TRUE(CLdapFilter::Parse(c.text, filter, fault)) << fault.nOffset << ": " << fault.strReason;
        EXPECT_EQ(filter, c.sent);
        EXPECT_TRUE(LibraryTakes(filter));
        // What is sent is itself a filter, sent as it stands.
        std::string again;
        ASSERT_TRUE(CLdapFilter::Parse(filter, again, fault));
        EXPECT_EQ(again, filter);
    }
}

// The offset counts bytes from 0. It points at the byte that is wrong, or just past the end when
// something is still lacking there.
struct SBadCase {
    std::string text;
    std::size_t offset;
    std::string reason;
};

TEST(CLdapFilter, AMalformedFilterIsRefusedWhereItIsWrong)
{
    // In "(cn=a" the ')' is lacking at 5, the length of the text. In "(cn=a*b**c)" the fault is at
    // 8, the second of the two adjacent stars. For a bad escape it is the backslash, not the digit
    // after it. The row with a NUL gives its length of 8, because a string built from the literal
    // alone would end at the NUL.
    const SBadCase cases[] = {
        {"", 0, "the filter is empty"},
        {"   ", 3, "the filter is empty"},
        {"(cn=a", 5, "a ')' is missing"},
        {"(&(cn=a)(sn=b)", 14, "a ')' is missing"},
        {"(!(cn=a)", 8, "a ')' is missing"},
        {"(!", 2, "a ')' is missing"},
        {"(cn=a))", 6, "nothing may follow the filter's last ')'"},
        {"(cn=a)(sn=b)", 6, "nothing may follow the filter's last ')'"},
        {"(cn=a) x", 7, "nothing may follow the filter's last ')'"},
        {"cn=a)", 4, "this ')' closes no '('"},
        {"&(cn=a)(sn=b)", 0, "a set of filters must be written in parentheses"},
        {"()", 1, "an attribute description is expected"},
        {"(=a)", 1, "an attribute description is expected"},
        {"( cn=a)", 1, "an attribute description is expected"},
        {"(_cn=a)", 1, "an attribute description is expected"},
        {"(cn =a)", 3, "a filter type ('=', '~=', '>=', '<=' or ':=') is expected"},
        {"(cn_x=a)", 3, "a filter type ('=', '~=', '>=', '<=' or ':=') is expected"},
        {"(cn", 3, "a filter type ('=', '~=', '>=', '<=' or ':=') is missing"},
        {"(cn>a)", 4, "a '=' is expected"},
        {"(cn~a)", 4, "a '=' is expected"},
        {"(cn;=a)", 4, "an attribute option is expected after ';'"},
        {"(cn;lang-de;=a)", 12, "an attribute option is expected after ';'"},
        {"(2=a)", 1, "a numeric OID has at least two numbers"},
        {"(2.=a)", 3, "a number is expected after '.'"},
        {"(2..5=a)", 3, "a number is expected after '.'"},
        {"(2.05.4=a)", 3, "a number of an OID may not begin with 0"},
        {"(cn=a(b)", 5, "a '(' in a value must be written \\28"},
        {"(cn>=a*)", 6, "a '*' in this value must be written \\2a"},
        {"(cn~=*)", 5, "a '*' in this value must be written \\2a"},
        {"(cn:=a*)", 6, "a '*' in this value must be written \\2a"},
        // An empty part between two stars cannot be sent.
        {"(cn=**)", 5, "a '*' may not follow another '*'"},
        {"(cn=a*b**c)", 8, "a '*' may not follow another '*'"},
        {"(cn=a\\2)", 5, "a '\\' in a value is followed by two hexadecimal digits (\\5c for '\\' itself)"},
        {"(cn=a\\*)", 5, "a '\\' in a value is followed by two hexadecimal digits (\\5c for '\\' itself)"},
        {"(cn=a\\", 5, "a '\\' in a value is followed by two hexadecimal digits (\\5c for '\\' itself)"},
        {"(cn=a\\g1)", 5, "a '\\' in a value is followed by two hexadecimal digits (\\5c for '\\' itself)"},
        {std::string("(cn=a\0b)", 8), 5, "a NUL character in a value must be written \\00"},
        {"(:=a)", 1, "a matching rule is expected before ':='"},
        {"(:dn:=a)", 4, "a matching rule is expected before ':='"},
        {"(cn:dn=a)", 6, "':=' is expected"},
        {"(cn:rule=a)", 8, "':=' is expected"},
        {"(cn:=)x", 6, "nothing may follow the filter's last ')'"},
        {"(cn:", 4, "a matching rule is expected after ':'"},
        {"(cn:-x:=a)", 4, "a matching rule is expected after ':'"},
        {"(&(cn=a)x)", 8, "a filter in parentheses or the set's ')' is expected"},
        {"(&cn=a)", 2, "a filter in parentheses or the set's ')' is expected"},
        {"(!cn=a)", 2, "a filter in parentheses is expected after '!'"},
        {"(!)", 2, "a filter in parentheses is expected after '!'"},
        {"(!(cn=a)(sn=b))", 8, "'!' takes one filter; a ')' is expected"},
    };
    for (const SBadCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string filter = "unchanged";
        CLdapFilter::SFault fault;
        EXPECT_FALSE(CLdapFilter::Parse(c.text, filter, fault));
        EXPECT_EQ(fault.nOffset, c.offset);
        EXPECT_EQ(fault.strReason, c.reason);
        // A refused filter must not leave half a result behind, so a caller may go on using the
        // string it had.
        EXPECT_EQ(filter, "unchanged");
    }
}

TEST(CLdapFilter, NestingIsBoundedWithAMessageRatherThanRecursion)
{
    // Gives depth - 1 times "(!" around one item, so the item itself is at level depth: 1 gives
    // "(cn=a)" and 2 gives "(!(cn=a))".
    auto nested = [](int depth) {
        std::string text;
        for (int i = 1; i < depth; ++i)
            text += "(!";
        text += "(cn=a)";
        for (int i = 1; i < depth; ++i)
            text += ")";
        return text;
    };
    std::string filter;
    CLdapFilter::SFault fault;
    EXPECT_TRUE(CLdapFilter::Parse(nested(CLdapFilter::kMaxDepth), filter, fault));
    EXPECT_FALSE(CLdapFilter::Parse(nested(CLdapFilter::kMaxDepth + 1), filter, fault));
    // Each outer level takes two bytes, "(!", so the first filter too deep begins at 2 * 64 = 128.
    EXPECT_EQ(fault.nOffset, 2u * CLdapFilter::kMaxDepth);
    EXPECT_EQ(fault.strReason, "filters may nest no deeper than 64 levels");
    // Far deeper text is refused just the same, without exhausting the stack.
    std::string deep;
    // A million bytes with no ')' at all. The refusal must come at the same offset as above, so
    // the depth is checked on the way in, before the unclosed sets are noticed.
    for (int i = 0; i < 500000; ++i)
        deep += "(&";
    EXPECT_FALSE(CLdapFilter::Parse(deep, filter, fault));
    EXPECT_EQ(fault.nOffset, 2u * CLdapFilter::kMaxDepth);
    EXPECT_EQ(fault.strReason, "filters may nest no deeper than 64 levels");
}

struct SFaultTextCase {
    CCharset::Mode mode;
    std::string text;
    std::string message;
};

TEST(CLdapFilter, TheFaultTextCountsCharactersOfTheCharacterSet)
{
    // Characters count from 1. "(cn=K\xC3\xB6ln" ends at byte 9, but ö takes two bytes, so eight
    // characters come before the fault and it is at the ninth. In T.61 mode ö is one byte: the end
    // is at byte 8, and the answer is 9 again. In the third row two characters take six bytes, so
    // byte 10 is character 7.
    const SFaultTextCase cases[] = {
        {CCharset::utf8, "(cn=a", "The filter is wrong at character 6: a ')' is missing."},
        {CCharset::utf8, "(cn=K\xC3\xB6ln", "The filter is wrong at character 9: a ')' is missing."},
        {CCharset::utf8, "(sn=\xE5\x90\x8D\xE5\x89\x8D(",
         "The filter is wrong at character 7: a '(' in a value must be written \\28."},
        {CCharset::t61, "(cn=K\xF6ln", "The filter is wrong at character 9: a ')' is missing."},
        {CCharset::utf8, "", "The filter is wrong at character 1: the filter is empty."},
    };
    for (const SFaultTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        // FaultText isn't told the character set, so the row's set has to be in force until the
        // message has been made.
        const CScopedCharset charset(c.mode);
        std::string filter;
        CLdapFilter::SFault fault;
        ASSERT_FALSE(CLdapFilter::Parse(c.text, filter, fault));
        // The text is passed in again because the fault gives a byte offset, and the characters
        // before it must be counted in the text itself.
        EXPECT_EQ(CLdapFilter::FaultText(c.text, fault), c.message);
    }
}

} // namespace
