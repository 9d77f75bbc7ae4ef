/*
 * Checks how a comma-separated directory name is split into RDNs and written back, and how names
 * share RDNs and change them. Parse reads the request form and ParseDisplay the form a user types.
 * Format (1) writes the request form back with its escapes, while FormatUFN writes text that
 * ParseDisplay splits into the same components. Elements are indexed from 0 at the root side,
 * which is the right end of the text, but levels, as in Format, IsGuessed and GetRDNValue, count
 * from 1. Tests that depend on a character set hold a CScopedCharset while they run.
 */
#include "model/CDN.h"
#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// types[i] belongs to values[i]; an RDN written with "+" has more than one such pair.
struct ExpectedRDN {
    std::vector<std::string> types;
    std::vector<std::string> values;
    // One flag for the whole RDN: a single guessed pair sets it, as in "cn=A+B", where only the
    // "o" of B is guessed.
    int guessed;
};

// The expected RDNs run against the text: "keldorn, se" lists c=se first and o=keldorn second.
struct ParseCase {
    // Becomes the last part of the GoogleTest name, so it has to be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::string text;
    std::vector<ExpectedRDN> rdns; // root side first
    // Differs from the text where types were guessed, blanks or empty components dropped, or a
    // blank written after "+".
    std::string formatted;         // Format (1)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.text;
}

class CDNParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CDNParseTest, ParsesAndFormats)
{
    const ParseCase& c = GetParam();
    CDN dn;
    // Text without a single component, such as "" or " , ,", parses successfully too and gives an
    // empty name.
    EXPECT_TRUE(dn.Parse(c.text));
    // Has to be an ASSERT: the loop runs to dn.GetSize () and would read past the end of c.rdns if
    // the name had more elements than expected.
    ASSERT_EQ(dn.GetSize(), static_cast<int>(c.rdns.size()));
    for (int e = 0; e < dn.GetSize(); ++e) {
        SCOPED_TRACE("element " + std::to_string(e));
        EXPECT_EQ(dn[e].m_types, c.rdns[e].types);
        EXPECT_EQ(dn[e].m_values, c.rdns[e].values);
        EXPECT_EQ(dn[e].m_bGuessed, c.rdns[e].guessed);
    }
    EXPECT_EQ(dn.Format(1), c.formatted);
}

// Untyped components are guessed by place: the rightmost is c, the second from the right o, the
// leftmost cn and those between ou. With two components the left one is therefore o and not cn,
// and a blank before the leftmost of four turns its cn into ou. A value loses the blanks around it
// in its component, but a type keeps one before "=", as in "cn ". Blanks next to "+" stay, and
// Format adds its own after "+", so "A + sn=B" comes back with two blanks before sn.
INSTANTIATE_TEST_SUITE_P(
    Names, CDNParseTest,
    ::testing::Values(
        ParseCase{"UfnGuessesEveryLevel",
                  "keldorn,tekra,vsk,se",
                  {{{"c"}, {"se"}, 1}, {{"o"}, {"vsk"}, 1}, {{"ou"}, {"tekra"}, 1}, {{"cn"}, {"keldorn"}, 1}},
                  "cn=keldorn,ou=tekra,o=vsk,c=se"},
        ParseCase{"SecondFromTheRightIsOrganisation",
                  "keldorn, se",
                  {{{"c"}, {"se"}, 1}, {{"o"}, {"keldorn"}, 1}},
                  "o=keldorn,c=se"},
        ParseCase{"SingleComponentIsCountry", "se", {{{"c"}, {"se"}, 1}}, "c=se"},
        ParseCase{"LeadingBlankMakesTheLeafAUnit",
                  " keldorn,tekra,vsk,se",
                  {{{"c"}, {"se"}, 1}, {{"o"}, {"vsk"}, 1}, {{"ou"}, {"tekra"}, 1}, {{"ou"}, {"keldorn"}, 1}},
                  "ou=keldorn,ou=tekra,o=vsk,c=se"},
        ParseCase{"TypedComponents",
                  "cn=Keldorn, o=Tekra, c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"o"}, {"Tekra"}, 0}, {{"cn"}, {"Keldorn"}, 0}},
                  "cn=Keldorn,o=Tekra,c=SE"},
        ParseCase{"GuessedLeafBelowTypedParents",
                  "keldorn,o=Tekra,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"o"}, {"Tekra"}, 0}, {{"cn"}, {"keldorn"}, 1}},
                  "cn=keldorn,o=Tekra,c=SE"},
        ParseCase{"BlanksGoAtTheEndsAndAfterEquals",
                  "  cn =  Keldorn  ,o=Tekra ",
                  {{{"o"}, {"Tekra"}, 0}, {{"cn "}, {"Keldorn"}, 0}},
                  "cn =Keldorn,o=Tekra"},
        ParseCase{"QuotedCommaStaysInTheValue",
                  "cn=\"Smith, John\",o=Acme,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"o"}, {"Acme"}, 0}, {{"cn"}, {"\"Smith, John\""}, 0}},
                  "cn=\"Smith, John\",o=Acme,c=SE"},
        ParseCase{"QuotedEqualsAndPlusStayInTheValue",
                  "\"a=b+c\",c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"o"}, {"\"a=b+c\""}, 1}},
                  "o=\"a=b+c\",c=SE"},
        ParseCase{"MultiValuedRdn",
                  "cn=A+sn=B,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"cn", "sn"}, {"A", "B"}, 0}},
                  "cn=A+ sn=B,c=SE"},
        ParseCase{"BlanksAroundPlusAreKept",
                  "cn=A + sn=B,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"cn", " sn"}, {"A ", "B"}, 0}},
                  "cn=A +  sn=B,c=SE"},
        // A pair without "=" after a "+" is guessed like a whole component.
        ParseCase{"UntypedPairAfterPlus",
                  "cn=A+B,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"cn", "o"}, {"A", "B"}, 1}},
                  "cn=A+ o=B,c=SE"},
        ParseCase{"EmptyComponentsDoNotCount", "a,,b", {{{"c"}, {"b"}, 1}, {{"o"}, {"a"}, 1}}, "o=a,c=b"},
        ParseCase{"TrailingCommaAndBlankComponent",
                  "a, ,b,",
                  {{{"c"}, {"b"}, 1}, {{"o"}, {"a"}, 1}},
                  "o=a,c=b"},
        ParseCase{"EmptyText", "", {}, ""},
        ParseCase{"OnlySeparators", " , ,", {}, ""},
        ParseCase{"EmptyValueAfterEquals", "cn=,c=SE", {{{"c"}, {"SE"}, 0}, {{"cn"}, {""}, 0}}, "cn=,c=SE"},
        // Without backslashes an unbalanced quote is scanned as it always was:
        // from the end for the separator, from the start for "=".
        ParseCase{"UnbalancedQuote",
                  "x\"y,z",
                  {{{"c"}, {"z"}, 1}, {{"o"}, {"x\"y"}, 1}},
                  "o=x\"y,c=z"},
        ParseCase{"EscapedComma",
                  "cn=Smith\\, John,o=Acme,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"o"}, {"Acme"}, 0}, {{"cn"}, {"Smith\\, John"}, 0}},
                  "cn=Smith\\, John,o=Acme,c=SE"},
        ParseCase{"EscapedPlus",
                  "cn=A\\+B,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"cn"}, {"A\\+B"}, 0}},
                  "cn=A\\+B,c=SE"},
        ParseCase{"EscapedEqualsInAGuessedValue", "a\\=b,c=SE", {{{"c"}, {"SE"}, 0}, {{"o"}, {"a\\=b"}, 1}},
                  "o=a\\=b,c=SE"},
        ParseCase{"EscapedQuoteDoesNotOpenQuotes",
                  "o=Say \\\"Hi\\, Ltd,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"o"}, {"Say \\\"Hi\\, Ltd"}, 0}},
                  "o=Say \\\"Hi\\, Ltd,c=SE"},
        ParseCase{"EscapedBackslashBeforeSeparator",
                  "cn=back\\\\,o=Acme",
                  {{{"o"}, {"Acme"}, 0}, {{"cn"}, {"back\\\\"}, 0}},
                  "cn=back\\\\,o=Acme"},
        ParseCase{"EscapedTrailingBlank",
                  "cn=Smith\\ ,c=SE",
                  {{{"c"}, {"SE"}, 0}, {{"cn"}, {"Smith\\ "}, 0}},
                  "cn=Smith\\ ,c=SE"},
        ParseCase{"EscapesInAMultiValuedRdn",
                  "cn=Smith\\, J+uid=j\\+s,ou=A\\,B,o=Acme,c=SE",
                  {{{"c"}, {"SE"}, 0},
                   {{"o"}, {"Acme"}, 0},
                   {{"ou"}, {"A\\,B"}, 0},
                   {{"cn", "uid"}, {"Smith\\, J", "j\\+s"}, 0}},
                  "cn=Smith\\, J+ uid=j\\+s,ou=A\\,B,o=Acme,c=SE"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct ScanCase {
    std::string text;
    // Zero-based offset of the last comma outside quotes and escapes, -1 if there is none.
    int lastSeparator;
    // Offset of the first such "+", also -1 if there is none.
    int firstPlus;
};

TEST(CDNScannerTest, FindsSeparatorsOutsideQuotesAndEscapes)
{
    // Offsets count the characters left after the C++ escapes. In a\\,b\\+c each pair of
    // backslashes is one escaped backslash, so the comma at 3 and the plus at 7 still count. In
    // "a\",b"+c the quote at 3 is escaped and closes nothing; the comma at 4 is thus quoted, and
    // the quote at 6 frees the plus at 7.
    const ScanCase cases[] = {
        {"a,b+c,d", 5, 3},
        {"a+b", -1, 1},
        {"\"a,b+c\"", -1, -1},
        {"x,\"a,b\"", 1, -1},
        {"a\\,b\\+c", -1, -1},
        {"a\\\\,b\\\\+c", 3, 7},
        {"\"a\\\",b\"+c", -1, 7},
        {"", -1, -1},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDN::FindLastSeparator(c.text), c.lastSeparator);
        EXPECT_EQ(CDN::FindUnquoted('+', c.text), c.firstPlus);
    }
    // The search runs from the left for the character given: the first comma is at 1, where
    // FindLastSeparator finds the one at 5 in the same text.
    EXPECT_EQ(CDN::FindUnquoted(',', "a,b+c,d"), 1);
}

struct DisplayCase {
    const char* name;
    std::string dn;    // as the server wrote it
    // For reading only: a decoded comma looks like a separator, so "Smith, John, Sales, Acme, GB"
    // would split into five components instead of four.
    std::string shown; // Format (1, no types, ", ")
    // Values are decoded here too, but those that would split or read wrongly stand in quotes,
    // which keeps the number of components.
    std::string typed; // FormatUFN (no types)
};

class CDNDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(CDNDisplayTest, ShowsValuesDecodedAndTypesThemBackInQuotes)
{
    const DisplayCase& c = GetParam();
    CDN dn;
    dn.Parse(c.dn);
    EXPECT_EQ(dn.Format(1, false, ", "), c.shown);
    EXPECT_EQ(dn.FormatUFN(false), c.typed);
    // The request form stays the server's text.
    EXPECT_EQ(dn.Format(1), c.dn);
    // The typed-name parser splits the typed form into the same components.
    CDN typed;
    typed.ParseDisplay(c.typed);
    // Only the count can be compared. The types were left out and are guessed anew, and a value
    // such as Smith\, John now comes back in quotes instead of with its backslash.
    EXPECT_EQ(typed.GetSize(), dn.GetSize());
}

INSTANTIATE_TEST_SUITE_P(
    Names, CDNDisplayTest,
    ::testing::Values(
        DisplayCase{"NoEscapesStayAsTheyAre", "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Erik Keldorn, Tekra, VSK, SE",
                    "Erik Keldorn, Tekra, VSK, SE"},
        DisplayCase{"BackslashComma", "cn=Smith\\, John,ou=Sales,o=Acme,c=GB", "Smith, John, Sales, Acme, GB",
                    "\"Smith, John\", Sales, Acme, GB"},
        DisplayCase{"HexComma", "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB", "Smith, John, Sales, Acme, GB",
                    "\"Smith, John\", Sales, Acme, GB"},
        // A hex pair gives its byte, in either case of the digits; the bytes
        // stay T.61 until they are shown.
        DisplayCase{"HexPairsGiveTheirBytes", "cn=J\\c8urgen\\2b\\2B1,c=SE", "J\xC8urgen++1, SE",
                    "\"J\xC8urgen++1\", SE"},
        DisplayCase{"EscapedQuotes", "o=Say \\\"Hi\\\",c=SE", "Say \"Hi\", SE", "\"Say \\\"Hi\\\"\", SE"},
        DisplayCase{"EscapedBackslash", "cn=back\\\\slash,c=SE", "back\\slash, SE", "\"back\\\\slash\", SE"},
        DisplayCase{"EqualsPlusAndOlderSeparators", "cn=a\\=b\\+c\\;d\\<e\\>,c=SE", "a=b+c;d<e>, SE",
                    "\"a=b+c;d<e>\", SE"},
        // Blanks at the ends and a leading "#" keep their quotes too.
        DisplayCase{"LeadingHashAndTrailingBlank", "cn=\\#1 fan\\ ,c=SE", "#1 fan , SE", "\"#1 fan \", SE"},
        DisplayCase{"LeadingBlank", "cn=\\ Ann,c=SE", " Ann, SE", "\" Ann\", SE"},
        // A value already in quotes is shown and typed as written.
        DisplayCase{"QuotedValue", "cn=\"Smith, John\",o=Acme,c=SE", "\"Smith, John\", Acme, SE",
                    "\"Smith, John\", Acme, SE"},
        DisplayCase{"OnlyTheValuesThatNeedItAreQuoted", "cn=Smith\\, John,ou=Sales\\, North,o=Acme,c=GB",
                    "Smith, John, Sales, North, Acme, GB", "\"Smith, John\", \"Sales, North\", Acme, GB"},
        // Malformed escapes: a backslash at the end stays, one before a
        // single hex digit takes that digit.
        DisplayCase{"TrailingBackslash", "o=Acme,c=GB\\", "Acme, GB\\", "Acme, \"GB\\\\\""},
        DisplayCase{"SingleHexDigit", "cn=a\\4x,c=SE", "a4x, SE", "a4x, SE"},
        // Shown text ends at a zero byte, so an escaped one stays escaped.
        DisplayCase{"EscapedZeroByte", "cn=a\\00b,c=SE", "a\\00b, SE", "\"a\\\\00b\", SE"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CDNTest, FormatUFNWithTypesQuotesOnlyTheValue)
{
    CDN dn;
    dn.Parse("cn=Smith\\2C John,ou=Sales,o=Acme,c=GB");
    EXPECT_EQ(dn.FormatUFN(true), "cn=\"Smith, John\", ou=Sales, o=Acme, c=GB");
    // The separator goes between components only. With a tab the comma inside the value cannot be
    // taken for one.
    EXPECT_EQ(dn.Format(1, true, "\t"), "cn=Smith, John\tou=Sales\to=Acme\tc=GB");
    CDN typed;
    typed.ParseDisplay(dn.FormatUFN(true));
    // The value keeps the quotes it was typed with; the \2C of the original text does not come
    // back.
    EXPECT_EQ(typed.Format(1), "cn=\"Smith, John\",ou=Sales,o=Acme,c=GB");
}

// A value that opens a double quote it never closes is no quoted value: the
// typed form quotes it like any other, so that its quote does not pair with
// the quotes of the values before it.
TEST(CDNTest, FormatUFNQuotesAValueWithAnUnclosedQuote)
{
    CDN dn;
    dn.Parse("cn=a\\,b+sn=\"y,c=SE");
    // The open quote must not swallow the comma before c=SE, or the name would have one RDN.
    ASSERT_EQ(dn.GetSize(), 2);
    // a\,b is decoded and quoted for its comma. "y begins with a quote but does not end with one,
    // so it gets quotes of its own and its quote a backslash. Written as it stands it would leave
    // three quotes in the text, and the last would stay open across the comma before SE.
    EXPECT_EQ(dn.FormatUFN(false), "cn=\"a,b\"+sn=\"\\\"y\", SE");
    CDN typed;
    typed.ParseDisplay(dn.FormatUFN(false));
    EXPECT_EQ(typed.GetSize(), dn.GetSize());
    // A value in quotes of its own is written as it stands.
    dn.Parse("cn=\"a,b\"+sn=\"y\",c=SE");
    EXPECT_EQ(dn.FormatUFN(false), "cn=\"a,b\"+sn=\"y\", SE");
}

// Without its types the parser would read "Ann Berg+ aberg" as one value
// of a guessed type; a blank after the "+" would become part of the type.
TEST(CDNTest, FormatUFNWritesAMultiValuedRDNAsPairsThatParseBack)
{
    CDN dn;
    dn.Parse("cn=Ann Berg+uid=aberg,ou=People,dc=example,dc=org");
    // Leaving the types out applies to RDNs of one pair only; the leaf keeps cn and uid in both
    // rounds.
    for (const bool bTypes : {false, true}) {
        const std::string typed = dn.FormatUFN(bTypes);
        EXPECT_EQ(typed, bTypes ? "cn=Ann Berg+uid=aberg, ou=People, dc=example, dc=org"
                                : "cn=Ann Berg+uid=aberg, People, example, org");
        CDN back;
        back.ParseDisplay(typed);
        ASSERT_EQ(back.GetSize(), 4);
        // The leaf is the last element. Only its types are checked, because without types the
        // parents are guessed anew: org comes back as c and not as dc.
        const CRDN& leaf = back[3];
        EXPECT_EQ(leaf.m_bGuessed, 0);
        ASSERT_EQ(leaf.m_types.size(), 2u);
        EXPECT_EQ(leaf.m_types[0].str(), "cn");
        EXPECT_EQ(leaf.m_types[1].str(), "uid");
        EXPECT_EQ(std::vector<std::string>(leaf.m_values.begin(), leaf.m_values.end()),
                  (std::vector<std::string>{"Ann Berg", "aberg"}));
    }
    // The list's shown form keeps its blank after "+".
    EXPECT_EQ(dn.Format(1, false, ", "), "Ann Berg+ aberg, People, example, org");
}

struct EscapeCase {
    const char* name;
    std::string value;   // directory text
    std::string escaped; // as a name holds it
};

class CDNEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// Escapes a value, builds a name around it and checks that parsing and showing the name give the
// value back unchanged.
TEST_P(CDNEscapeTest, NameHoldsExactlyTheValue)
{
    const EscapeCase& c = GetParam();
    EXPECT_EQ(CDN::EscapeValue(c.value), c.escaped);
    CDN dn;
    // The component after the value shows that nothing leaks out of it: unescaped, "x,o=Other"
    // would make three RDNs.
    dn.Parse("cn=" + CDN::EscapeValue(c.value) + ",o=VSK");
    ASSERT_EQ(dn.GetSize(), 2);
    EXPECT_EQ(dn[0].m_values, std::vector<std::string>{"VSK"});
    ASSERT_EQ(dn[1].m_types, std::vector<std::string>{"cn"});
    // An unescaped "+" would show up here as a second pair.
    ASSERT_EQ(dn[1].m_values.size(), 1U);
    // Level 2 leaves o=VSK out, and this form decodes the escapes, so the original value has to
    // appear.
    EXPECT_EQ(dn.Format(2, true, ", "), "cn=" + c.value);
    EXPECT_EQ(dn.Format(1), "cn=" + c.escaped + ",o=VSK");
}

// Separators, equals and plus signs, quotes, angle brackets and backslashes get a backslash
// wherever they stand; "#" gets one only in front, and blanks only at the ends. Tabs and line
// breaks at the ends are written as hex pairs, so "x" with a line feed becomes x\0A, but inside
// the value they stay. Bytes above 7F pass unchanged in both character sets.
INSTANTIATE_TEST_SUITE_P(
    Values, CDNEscapeTest,
    ::testing::Values(EscapeCase{"Plain", "Erik", "Erik"},
                      EscapeCase{"CommaAndEquals", "x,o=Other", "x\\,o\\=Other"},
                      EscapeCase{"Plus", "a+b", "a\\+b"},
                      EscapeCase{"CommaBeforeBlank", "Smith, John", "Smith\\, John"},
                      EscapeCase{"Quotes", "\"q\"", "\\\"q\\\""},
                      EscapeCase{"Backslash", "back\\slash", "back\\\\slash"},
                      // A backslash before hex digits must not read as a hex pair.
                      EscapeCase{"BackslashBeforeHexDigits", "a\\41", "a\\\\41"},
                      EscapeCase{"OlderSeparators", "<>;", "\\<\\>\\;"},
                      EscapeCase{"LeadingHash", "#1", "\\#1"},
                      EscapeCase{"HashInside", "a#1", "a#1"},
                      EscapeCase{"LeadingBlank", " lead", "\\ lead"},
                      EscapeCase{"TrailingBlank", "trail ", "trail\\ "},
                      EscapeCase{"OnlyBlanks", "  ", "\\ \\ "},
                      EscapeCase{"LeadingEquals", "=eq", "\\=eq"},
                      // The scanners drop tabs and line breaks at the ends as they drop blanks.
                      EscapeCase{"LeadingTab", "\tx", "\\09x"},
                      EscapeCase{"TrailingLineFeed", "x\n", "x\\0A"},
                      EscapeCase{"CarriageReturnsAtBothEnds", "\rx\r", "\\0Dx\\0D"},
                      EscapeCase{"OnlyATab", "\t", "\\09"},
                      EscapeCase{"WhiteSpaceInsideStays", "a\t\n\r b", "a\t\n\r b"},
                      EscapeCase{"Utf8", "\xC3\x85sa Ek", "\xC3\x85sa Ek"},
                      EscapeCase{"T61", "\xCA" "Asa Ek", "\xCA" "Asa Ek"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The check of the table above, that the shown form equals the value, cannot hold here: a zero
// byte stays escaped when it is shown.
TEST(CDNTest, EscapeValueWritesAZeroByteAsHex)
{
    // The length is needed; a string built from the literal alone would end at the zero byte.
    const std::string value("a\0b", 3);
    EXPECT_EQ(CDN::EscapeValue(value), "a\\00b");
    CDN dn;
    dn.Parse("cn=" + CDN::EscapeValue(value) + ",o=VSK");
    ASSERT_EQ(dn.GetSize(), 2);
    EXPECT_EQ(dn[1].m_values, std::vector<std::string>{"a\\00b"});
}

// Drops the result of Parse, so a failed parse shows up only in what the caller checks next.
CDN Parsed(const std::string& text)
{
    CDN dn;
    dn.Parse(text);
    return dn;
}

TEST(CDNTest, FormatStartsAtTheGivenLevel)
{
    const CDN dn = Parsed("cn=keldorn,ou=tekra,o=vsk,c=se");
    EXPECT_EQ(dn.Format(2), "cn=keldorn,ou=tekra,o=vsk");
    EXPECT_EQ(dn.Format(4), "cn=keldorn");
    // A level past the leaf gives empty text and is no error.
    EXPECT_EQ(dn.Format(5), "");
}

// The three old elements must be gone, and the new text is guessed by its own length: a lone "se"
// is c.
TEST(CDNTest, ParseReplacesTheOldName)
{
    CDN dn = Parsed("a,b,c");
    dn.Parse("se");
    ASSERT_EQ(dn.GetSize(), 1);
    EXPECT_EQ(dn.Format(1), "c=se");
}

TEST(CDNTest, ParseDisplayConvertsToT61First)
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this line, before the
    // name is parsed.
    const CScopedCharset charset(CCharset::t61);
    CDN dn;
    EXPECT_TRUE(dn.ParseDisplay("M\xFCller,se"));
    ASSERT_EQ(dn.GetSize(), 2);
    // The one byte FC is stored as the two bytes C8 and u, accent first.
    EXPECT_EQ(dn[1].m_values[0], "M\xC8uller");
    // Both arguments count from 1, level first and then pair, so (2, 1) reads dn[1].m_values[0]
    // and converts it back.
    EXPECT_EQ(dn.GetRDNDisplayValue(2, 1), "M\xFCller");
}

TEST(CDNTest, GetRDNValueDropsSurroundingQuotes)
{
    // The second value has quotes inside but does not begin with one, so nothing is taken off it.
    const CDN dn = Parsed("cn=\"Smith, John\"+sn=a\"b\",c=SE");
    EXPECT_EQ(dn.GetRDNValue(2, 1), "Smith, John");
    EXPECT_EQ(dn.GetRDNValue(2, 2), "a\"b\"");
    EXPECT_EQ(dn.GetRDNValue(1, 1), "SE");
    // Both ends go, whatever the last one is.
    EXPECT_EQ(Parsed("cn=\"abc,c=SE").GetRDNValue(2, 1), "ab");
    // The value is a single quote, which is first and last character at once; taking off both ends
    // has to stop at empty.
    EXPECT_EQ(Parsed("cn=\"").GetRDNValue(1, 1), "");
}

TEST(CDNTest, GetRDNDisplayValueConvertsTheUnquotedValue)
{
    const CScopedCharset charset(CCharset::t61);
    // The literal is split after \xCA because the following "a" is a hex digit and would be read
    // as part of the escape.
    const CDN dn = Parsed("cn=\"M\xC8uller, J\xCA" "a\",c=SE");
    EXPECT_EQ(dn.GetRDNDisplayValue(2, 1), "M\xFCller, J\xE5");
}

TEST(CDNTest, IsGuessedAndHasTypeInLevels)
{
    // Levels from the root: 1 is c=SE, 2 the untyped vsk, guessed as o, 3 ou=Unit and 4 the leaf
    // with two pairs.
    const CDN dn = Parsed("cn=A+sn=B,ou=Unit,vsk,c=SE");
    EXPECT_EQ(dn.IsGuessed(1), 0);
    EXPECT_EQ(dn.IsGuessed(2), 1);
    // Looks through levels 1 to the one given, and a guessed type counts like a written one. ou
    // stands at level 3 and is therefore not found with 2.
    EXPECT_TRUE(dn.HasTypeInLevels(2, "o"));
    EXPECT_FALSE(dn.HasTypeInLevels(2, "ou"));
    EXPECT_TRUE(dn.HasTypeInLevels(3, "ou"));
    // Types are compared with their case.
    EXPECT_FALSE(dn.HasTypeInLevels(3, "OU"));
    EXPECT_TRUE(dn.HasTypeInLevels(4, "sn"));
    // A level past the leaf covers the whole name, and level 0 covers nothing.
    EXPECT_TRUE(dn.HasTypeInLevels(9, "sn"));
    EXPECT_FALSE(dn.HasTypeInLevels(0, "c"));
}

TEST(CDNTest, ReplaceLeadingExchangesTheRootSide)
{
    CDN dn = Parsed("cn=d,ou=c,o=b,c=a");
    // In and out: before the call the number of RDNs to take off the root side, after it the
    // number the new text put there.
    int count = 2;
    EXPECT_TRUE(dn.ReplaceLeading(count, "x,y"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dn.Format(1), "cn=d,ou=c,o=x,c=y");
    // The new RDNs bring their own guesses, x as o and y as c, while ou=c further down keeps its
    // written type.
    EXPECT_EQ(dn.IsGuessed(1), 1);
    EXPECT_EQ(dn.IsGuessed(3), 0);

    count = 2;
    dn.ReplaceLeading(count, "ou=p,o=q,c=r");
    // Two RDNs went and three came, so the name has grown to five. A caller that goes on with the
    // old count would cut in the wrong place.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(dn.Format(1), "cn=d,ou=c,ou=p,o=q,c=r");

    // Nothing to take off and no text to put in leaves the name as it is.
    count = 0;
    dn.ReplaceLeading(count, "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dn.GetSize(), 5);
}

TEST(CDNTest, CopyIsDeep)
{
    CDN original = Parsed("cn=A,o=B,c=SE");
    CDN copy(original);
    CDN assigned;
    assigned = original;
    // Both copies are made before the original changes, once inside an RDN and once in the list
    // itself; element 2 is the leaf cn=A.
    original[0].m_values[0] = "NO";
    original.RemoveAt(2);
    EXPECT_EQ(copy.Format(1), "cn=A,o=B,c=SE");
    EXPECT_EQ(assigned.Format(1), "cn=A,o=B,c=SE");
    EXPECT_EQ(original.Format(1), "o=B,c=NO");
}

// The RDN object at element e, seen without asking to change it.
const CRDN* Held(const CDN& dn, int e)
{
    // The const reference selects the const operator[]. Comparing addresses tells a shared RDN
    // from one that merely has the same content.
    return &dn[e];
}

// Parents are the elements below the last index; the last one is the name's own RDN and is not
// shared between parsed names, even when it is equal.
TEST(CDNSharingTest, NamesShareEqualParentsButNotTheirOwnRDN)
{
    const CDN a = Parsed("cn=A,ou=Unit,o=B,c=SE");
    const CDN b = Parsed("cn=Z,ou=Unit,o=B,c=SE");
    for (int e = 0; e < 3; ++e)
        EXPECT_EQ(Held(a, e), Held(b, e)) << e;
    EXPECT_NE(Held(a, 3), Held(b, 3));
    // Sharing asks for the same bytes and the same guess.
    const CDN otherCase = Parsed("cn=A,ou=unit,o=B,c=SE");
    EXPECT_NE(Held(a, 2), Held(otherCase, 2));
    const CDN guessed = Parsed("A, Unit, B, SE");
    // The c=SE of this name has the same bytes as in the others and differs only in the flag,
    // which is enough to keep it apart.
    EXPECT_EQ(guessed[0].m_bGuessed, 1);
    EXPECT_NE(Held(a, 0), Held(guessed, 0));
    // An own RDN equal to another name's parent stays its own.
    const CDN unit = Parsed("ou=Unit,o=B,c=SE");
    // ou=Unit is a parent in a but the own RDN in unit, so there are two objects, while o=B is a
    // parent in both and is one.
    EXPECT_NE(Held(a, 2), Held(unit, 2));
    EXPECT_EQ(Held(a, 1), Held(unit, 1));
}

struct ChangeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(CDN& dn);
    // Format (1) after the change. It does not show the guess, so the "Guess" case expects the
    // text it started with.
    const char* changed;
};

class CDNSharedChangeTest : public testing::TestWithParam<ChangeCase> {};

// A change made through one name leaves every name that shared its RDNs as it was.
TEST_P(CDNSharedChangeTest, LeavesTheOtherNames)
{
    // This name shares RDNs in two ways: its parents with a name parsed separately, and its
    // content with a copy made from it.
    CDN changed = Parsed("cn=A,ou=Unit,o=B,c=SE");
    const CDN parsed = Parsed("cn=Z,ou=Unit,o=B,c=SE");
    const CDN copy = changed;
    GetParam().change(changed);
    EXPECT_EQ(changed.Format(1), GetParam().changed);
    EXPECT_EQ(parsed.Format(1), "cn=Z,ou=Unit,o=B,c=SE");
    EXPECT_EQ(copy.Format(1), "cn=A,ou=Unit,o=B,c=SE");
    // Parsed only after the change: if the change had gone into a shared RDN, a new name with the
    // same parents would pick it up here.
    EXPECT_EQ(Parsed("cn=Y,ou=Unit,o=B,c=SE").Format(1), "cn=Y,ou=Unit,o=B,c=SE");
}

// The cases change an RDN in place, overwrite one with another of the same name, and alter the
// list itself. InsertAt (4) uses an index equal to the size and so appends a copy of the leaf.
INSTANTIATE_TEST_SUITE_P(
    Changes, CDNSharedChangeTest,
    testing::Values(
        ChangeCase{"Parent", [](CDN& dn) { dn[1].m_values[0] = "Other"; }, "cn=A,ou=Unit,o=Other,c=SE"},
        ChangeCase{"Own", [](CDN& dn) { dn[3].m_types[0] = "uid"; }, "uid=A,ou=Unit,o=B,c=SE"},
        ChangeCase{"Guess", [](CDN& dn) { dn[0].m_bGuessed = 1; }, "cn=A,ou=Unit,o=B,c=SE"},
        ChangeCase{"Assigned", [](CDN& dn) { dn[2] = dn[0]; }, "cn=A,c=SE,o=B,c=SE"},
        ChangeCase{"ReplaceLeading",
                   [](CDN& dn) {
                       // Has to be a variable, since ReplaceLeading writes the new count back.
                       int count = 2;
                       dn.ReplaceLeading(count, "o=New,c=NO");
                   },
                   "cn=A,ou=Unit,o=New,c=NO"},
        ChangeCase{"RemoveAt", [](CDN& dn) { dn.RemoveAt(1); }, "cn=A,ou=Unit,c=SE"},
        ChangeCase{"InsertAt", [](CDN& dn) { dn.InsertAt(4, std::make_unique<CRDN>(dn[3])); },
                   "cn=A,cn=A,ou=Unit,o=B,c=SE"}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

TEST(CDNSharingTest, ChangedParentsShareAgain)
{
    CDN a = Parsed("cn=A,o=B,c=SE");
    const CDN b = Parsed("cn=Z,o=B,c=NO");
    a[0].m_values[0] = "NO";
    // Equal content alone does not bring sharing back after a change; ShareParents has to be
    // called.
    EXPECT_NE(Held(a, 0), Held(b, 0));
    a.ShareParents();
    EXPECT_EQ(Held(a, 0), Held(b, 0));
    // The name that took the place of the entry's own RDN is shared as a parent.
    CDN grown = Parsed("o=B,c=NO");
    // Add appends at the leaf side. o=B was the own RDN until now and becomes a parent, and it is
    // shared without a call to ShareParents.
    grown.Add(std::make_unique<CRDN>(a[2]));
    EXPECT_EQ(Held(grown, 1), Held(b, 1));
}

TEST(CDNTest, InsertRemoveAndRemoveAll)
{
    CDN dn = Parsed("o=B,c=SE");
    auto rdn = std::make_unique<CRDN>();
    // Types and values have to be filled in step, one value for each type.
    rdn->m_types = {"l"};
    rdn->m_values = {"Town"};
    // The name takes ownership, and rdn is null afterwards. Index 1 lies between c=SE at 0 and
    // o=B.
    dn.InsertAt(1, std::move(rdn));
    EXPECT_EQ(dn.Format(1), "o=B,l=Town,c=SE");
    // Element 0 is the root, so c=SE goes from the right end of the text.
    dn.RemoveAt(0);
    EXPECT_EQ(dn.Format(1), "o=B,l=Town");
    dn.RemoveAll();
    EXPECT_EQ(dn.GetSize(), 0);
}

} // namespace
