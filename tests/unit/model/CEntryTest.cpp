/*
 * Checks how a directory entry is copied, searched, formatted for display and sorted. MakeEntry
 * builds the entries from a name written leaf first, plus optional attributes. Levels count from
 * the root, so level 1 is c=SE in these names. The formatting methods take no charset argument, so
 * tests with non-ASCII text create a CScopedCharset first. Comparisons are judged by sign, and
 * pairs are run in both directions so that a one-sided mistake shows.
 */
#include "TestEntries.h"
#include "support/CScopedCharset.h"

#include "model/CEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Only the sign of a comparison matters here, so -7 becomes -1 before it is matched with a table.
int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST(CEntryTest, ConstructorStampsTheTime)
{
    // The clock may tick between the calls, so the stamp is bracketed by two readings.
    const auto before = static_cast<std::int32_t>(std::time(nullptr));
    const CEntry entry;
    const auto after = static_cast<std::int32_t>(std::time(nullptr));
    EXPECT_GE(entry.m_time, before);
    EXPECT_LE(entry.m_time, after);
    EXPECT_EQ(entry.m_bCommonName, 0);
    EXPECT_EQ(entry.m_dn.GetSize(), 0);
    EXPECT_TRUE(entry.m_attributes.empty());
}

TEST(CEntryTest, CopyIsDeepAndKeepsTheTime)
{
    CEntry original = *MakeEntry("cn=A,o=B,c=SE", {{"mail", {"a@b.se"}}});
    // A time far from the present shows whether copying keeps the value or stamps the new entry
    // afresh.
    original.m_time = 12345;
    CEntry copy(original);
    CEntry assigned;
    assigned = original;
    // Changed only after both copies exist, so a value still shared with a copy would show below.
    original.m_attributes[0].m_values[0] = "changed";
    original.m_dn[2].m_values[0] = "Z";
    for (const CEntry* entry : {&copy, &assigned}) {
        EXPECT_EQ(entry->m_time, 12345);
        EXPECT_EQ(entry->m_bCommonName, 1);
        EXPECT_EQ(entry->m_dn.Format(1), "cn=A,o=B,c=SE");
        EXPECT_EQ(entry->GetValue("mail", 0), "a@b.se");
    }
}

TEST(CEntryTest, FindAttributeIgnoresCaseAndTakesTheFirst)
{
    CEntry entry = *MakeEntry("cn=A,c=SE", {{"telephoneNumber", {"1"}}, {"TELEPHONENUMBER", {"2"}}});
    ASSERT_NE(entry.FindAttribute("telephonenumber"), nullptr);
    EXPECT_EQ(entry.FindAttribute("telephonenumber")->m_values[0], "1");
    EXPECT_EQ(entry.FindAttribute("mail"), nullptr);
    const CEntry& constEntry = entry;
    EXPECT_EQ(constEntry.FindAttribute("TelephoneNumber"), &entry.m_attributes[0]);
}

TEST(CEntryTest, GetValuesAndGetValueConvertForDisplay)
{
    const CScopedCharset charset(CCharset::t61);
    // 0xC8 is the T.61 diaeresis and stands before its letter, so C8 75 is shown as the single
    // Windows byte FC.
    const CEntry entry = *MakeEntry("cn=A,c=SE", {{"sn", {"M\xC8uller", "Smith"}}, {"empty", {}}});
    // The leftover element shows that GetValues replaces the contents instead of appending: two
    // values result, not three.
    std::vector<std::string> values = {"left over"};
    EXPECT_EQ(entry.GetValues("SN", values), 2);
    EXPECT_EQ(values, (std::vector<std::string>{"M\xFCller", "Smith"}));
    EXPECT_EQ(entry.GetValues("mail", values), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(entry.GetValues("empty", values), 0);

    EXPECT_EQ(entry.GetValue("sn", 0), "M\xFCller");
    EXPECT_EQ(entry.GetValue("sn", 1), "Smith");
    // An index past the end, a negative index and a missing attribute give the same empty string.
    EXPECT_EQ(entry.GetValue("sn", 2), "");
    EXPECT_EQ(entry.GetValue("sn", -1), "");
    EXPECT_EQ(entry.GetValue("mail", 0), "");
}

TEST(CEntryTest, FormatDNWithAndWithoutTypes)
{
    const CScopedCharset charset(CCharset::t61);
    // The literal is split after \xC8 because the e that follows is a hex digit and would be read
    // as part of the escape.
    const CEntry entry = *MakeEntry("cn=A+sn=B,ou=\"Sales, North\",o=M\xC8" "eller,c=SE");
    // Parts of one component are joined by a plus and a space, whatever separator is passed for
    // the components.
    EXPECT_EQ(entry.FormatDN(true, ", "), "cn=A+ sn=B, ou=\"Sales, North\", o=M\xEBller, c=SE");
    EXPECT_EQ(entry.FormatDN(false, ", "), "A+ B, \"Sales, North\", M\xEBller, SE");
    EXPECT_EQ(entry.FormatDN(false, "\t"), "A+ B\t\"Sales, North\"\tM\xEBller\tSE");
    EXPECT_EQ(CEntry().FormatDN(true, ", "), "");
}

TEST(CEntryTest, EscapedValuesAreShownAsWrittenAndQuotedForTheUFNBox)
{
    const CScopedCharset charset(CCharset::t61);
    // The server escapes a comma by itself and may write any byte as hex:
    // here the T.61 diaeresis of the u.
    const CEntry entry = *MakeEntry("cn=Smith\\, J\\C8urgen,ou=Sales,o=Acme,c=GB");
    // Escapes are resolved but no quotes are added, so the comma inside the name looks like a
    // separator. FormatUFN below quotes the value to keep the two apart.
    EXPECT_EQ(entry.FormatDN(false, ", "), "Smith, J\xFCrgen, Sales, Acme, GB");
    EXPECT_EQ(entry.FormatDN(true, "\t"), "cn=Smith, J\xFCrgen\tou=Sales\to=Acme\tc=GB");
    EXPECT_EQ(entry.FormatUFN(false), "\"Smith, J\xFCrgen\", Sales, Acme, GB");
    EXPECT_EQ(entry.FormatUFN(true), "cn=\"Smith, J\xFCrgen\", ou=Sales, o=Acme, c=GB");
    EXPECT_EQ(entry.m_dn.Format(1), "cn=Smith\\, J\\C8urgen,ou=Sales,o=Acme,c=GB");
}

// A UTF-8 server writes the bytes of a character as hex pairs.
TEST(CEntryTest, HexEscapedUtf8IsShownAsItsCharacter)
{
    const CScopedCharset charset(CCharset::utf8);
    // The escaped bytes of a character have to be joined before decoding: C3 BC gives U+00FC, and
    // D0 9F gives U+041F.
    const CEntry entry = *MakeEntry("cn=J\\C3\\BCrgen \\D0\\9F\\D0\\B5\\D1\\82\\D1\\80,ou=Sales,o=Acme,c=GB");
    EXPECT_EQ(entry.FormatDN(false, ", "), "Jürgen Петр, Sales, Acme, GB");
    EXPECT_EQ(entry.FormatUFN(false), "Jürgen Петр, Sales, Acme, GB");
}

// A type that isn't found gives the caller's fallback text, unconverted. Read as T.61, C8 before a
// hyphen would become a question mark, but the two bytes return as passed in.
TEST(CEntryTest, FormatAttributeMatchesTheTypeExactly)
{
    const CScopedCharset charset(CCharset::t61);
    const CEntry entry = *MakeEntry("cn=A,c=SE", {{"mail", {"a@x.se", "M\xC8" "a@x.se"}}, {"Phone", {"1"}}});
    EXPECT_EQ(entry.FormatAttribute("mail", " + ", false, "---"), "a@x.se + M\xE4@x.se");
    EXPECT_EQ(entry.FormatAttribute("mail", " + ", true, "---"), "mail=a@x.se + mail=M\xE4@x.se");
    EXPECT_EQ(entry.FormatAttribute("Phone", "\t", false, "---"), "1");
    // FindAttribute would find it; a list column does not.
    EXPECT_NE(entry.FindAttribute("phone"), nullptr);
    EXPECT_EQ(entry.FormatAttribute("phone", " + ", false, "---"), "---");
    // The missing text is given back as it is.
    EXPECT_EQ(entry.FormatAttribute("sn", " + ", false, "\xC8-"), "\xC8-");
}

// One comparison of a single component: in cn=A,c=SE level 1 is c=SE and level 2 is cn=A.
struct RdnCase {
    const char* a;
    const char* b;
    int level;
    int sign; // of a.CompareRDN (level, b)
};

TEST(CEntryTest, CompareRDN)
{
    const CScopedCharset charset(CCharset::t61);
    // Types are compared before values, so cn=B comes before sn=A. A component that begins a
    // longer one comes first, as cn=A before cn=A+sn=B. At level 1, cn=A,c=SE and cn=B,c=SE are
    // equal because only the country is looked at.
    const RdnCase cases[] = {
        {"cn=A,c=SE", "cn=A,c=SE", 2, 0},
        {"cn=\"Keldorn\",c=SE", "cn=Keldorn,c=SE", 2, 0},
        {"cn=A,c=SE", "cn=A+sn=B,c=SE", 2, -1},
        {"cn=A+sn=B,c=SE", "cn=A+sn=C,c=SE", 2, -1},
        {"cn=B,c=SE", "sn=A,c=SE", 2, -1},
        {"cn=A,c=SE", "cn=B,c=SE", 2, -1},
        // Case tells values apart.
        {"cn=a,c=SE", "cn=A,c=SE", 2, 1},
        // Compared as shown: the double acute reads as a diaeresis.
        {"cn=Erd\xCDos,c=SE", "cn=Erd\xC8os,c=SE", 2, 0},
        {"cn=A,c=SE", "cn=B,c=SE", 1, 0},
        {"cn=A,c=DE", "cn=A,c=SE", 1, -1},
    };
    for (const RdnCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const CEntry a = *MakeEntry(c.a);
        const CEntry b = *MakeEntry(c.b);
        EXPECT_EQ(Sign(a.CompareRDN(c.level, b)), c.sign);
        // Swapping the operands has to flip the sign, which a sort depends on.
        EXPECT_EQ(Sign(b.CompareRDN(c.level, a)), -c.sign);
    }
}

TEST(CEntryTest, CompareByDNPutsParentsFirst)
{
    // In DN order, each later name sorts after all earlier ones.
    const char* const ordered[] = {
        "c=DE",
        "c=SE",
        "o=Tekra,c=SE",
        "cn=Bo,o=Tekra,c=SE",
        "ou=A,o=Tekra,c=SE",
        "cn=Zed,ou=A,o=Tekra,c=SE",
        "ou=B,o=Tekra,c=SE",
        "o=Vsk,c=SE",
    };
    const std::size_t n = std::size(ordered);
    for (std::size_t i = 0; i < n; ++i) {
        const CEntry a = *MakeEntry(ordered[i]);
        EXPECT_EQ(a.CompareByDN(*MakeEntry(ordered[i])), 0) << ordered[i];
        // Testing all 28 pairs, not just neighbours, also shows that a subtree stays together:
        // cn=Zed under ou=A comes before ou=B.
        for (std::size_t j = i + 1; j < n; ++j) {
            const CEntry b = *MakeEntry(ordered[j]);
            EXPECT_LT(a.CompareByDN(b), 0) << ordered[i] << " before " << ordered[j];
            EXPECT_GT(b.CompareByDN(a), 0) << ordered[j] << " after " << ordered[i];
        }
    }
    EXPECT_NE(MakeEntry("cn=keldorn,c=SE")->CompareByDN(*MakeEntry("cn=Keldorn,c=SE")), 0);
    EXPECT_EQ(MakeEntry("cn=\"Keldorn\",c=SE")->CompareByDN(*MakeEntry("cn=Keldorn,c=SE")), 0);
}

// Told any number of levels the names are known to share, the comparison
// gives CompareByDN's result and the levels they do share.
TEST(CEntryTest, CompareByDNFromSkipsTheLevelsKnownToBeShared)
{
    // shared counts the levels from the root that agree without a break. With c=SE against c=DE it
    // is 0 although both have o=Tekra, and cn=X+sn=Y against cn=X adds nothing because components
    // count as a whole.
    const struct {
        const char* a;
        const char* b;
        int shared;
    } cases[] = {
        {"cn=X,ou=A,o=Tekra,c=SE", "cn=Y,ou=A,o=Tekra,c=SE", 3},
        {"cn=X,ou=A,o=Tekra,c=SE", "cn=X,ou=A,o=Tekra,c=SE", 4},
        {"cn=X,ou=A,o=Tekra,c=SE", "ou=A,o=Tekra,c=SE", 3},
        {"cn=X,ou=A,o=Tekra,c=SE", "cn=X,ou=B,o=Tekra,c=SE", 2},
        {"cn=x,ou=A,o=Tekra,c=SE", "cn=X,ou=A,o=Tekra,c=SE", 3},
        {"cn=X+sn=Y,o=Tekra,c=SE", "cn=X,o=Tekra,c=SE", 2},
        {"cn=\"X\",o=Tekra,c=SE", "cn=X,o=Tekra,c=SE", 3},
        {"o=Tekra,c=SE", "o=Tekra,c=DE", 0},
        {"c=SE", "c=SE", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const CEntry a = *MakeEntry(c.a);
        const CEntry b = *MakeEntry(c.b);
        // Higher starting counts aren't tried, since they would claim shared levels that in fact
        // differ.
        for (int known = 0; known <= c.shared; ++known) {
            int shared = known;
            EXPECT_EQ(a.CompareByDNFrom(b, shared), a.CompareByDN(b));
            EXPECT_EQ(shared, c.shared);
            // The call above stored its result in shared, so the starting count has to be set
            // again.
            shared = known;
            EXPECT_EQ(b.CompareByDNFrom(a, shared), b.CompareByDN(a));
            EXPECT_EQ(shared, c.shared);
        }
    }
}

TEST(CEntryTest, CountCommonLevelsAndIsBelow)
{
    const CEntry country = *MakeEntry("c=SE");
    const CEntry unit = *MakeEntry("ou=A,o=Tekra,c=SE");
    const CEntry person = *MakeEntry("cn=X,ou=A,o=Tekra,c=SE");
    const CEntry sibling = *MakeEntry("cn=Y,ou=B,o=Tekra,c=SE");
    const CEntry elsewhere = *MakeEntry("cn=X,ou=A,o=Tekra,c=DE");

    // At most up to the other's number of components minus 1.
    EXPECT_EQ(person.CountCommonLevels(unit), 2);
    // The limit comes from the argument, so the result isn't symmetric: person has four components
    // and allows 3, while unit has three and allowed only 2 above.
    EXPECT_EQ(unit.CountCommonLevels(person), 3);
    EXPECT_EQ(person.CountCommonLevels(person), 3);
    EXPECT_EQ(person.CountCommonLevels(sibling), 2);
    EXPECT_EQ(person.CountCommonLevels(elsewhere), 0);
    EXPECT_EQ(country.CountCommonLevels(person), 1);
    EXPECT_EQ(person.CountCommonLevels(country), 0);

    EXPECT_TRUE(person.IsBelow(unit));
    EXPECT_TRUE(person.IsBelow(country));
    EXPECT_FALSE(unit.IsBelow(person));
    EXPECT_FALSE(person.IsBelow(person));
    EXPECT_FALSE(sibling.IsBelow(unit));
    EXPECT_FALSE(elsewhere.IsBelow(unit));
    // An entry without a name has no component that could disagree, so a named entry lies below
    // it.
    EXPECT_TRUE(unit.IsBelow(CEntry()));
}

// Checks that every entry sorts before every later one and equal to itself.
template <class Compare>
void ExpectStrictOrder(const std::vector<CEntry>& ordered, Compare compare)
{
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const std::string name = ordered[i].FormatDN(true, ",");
        EXPECT_EQ(compare(ordered[i], ordered[i]), 0) << name;
        for (std::size_t j = i + 1; j < ordered.size(); ++j) {
            const std::string other = ordered[j].FormatDN(true, ",");
            EXPECT_LT(compare(ordered[i], ordered[j]), 0) << name << " before " << other;
            EXPECT_GT(compare(ordered[j], ordered[i]), 0) << other << " after " << name;
        }
    }
}

TEST(CEntryTest, CompareByOrganisationListsPeopleBeforeUnits)
{
    // Under one parent, people come first, sorted by the chosen attribute, then the units, each
    // followed by its subtree. Zed comes before Anna because Adams precedes Young. Equal values
    // fall back to the component, so Bob precedes Dora. SN in capitals still counts as sn.
    const std::vector<CEntry> ordered = {
        *MakeEntry("c=SE"),
        *MakeEntry("o=Tekra,c=SE"),
        *MakeEntry("cn=Zed,o=Tekra,c=SE", {{"sn", {"Adams"}}}),
        *MakeEntry("cn=Anna,o=Tekra,c=SE", {{"sn", {"Young"}}}),
        *MakeEntry("cn=Bea,o=Tekra,c=SE", {{"sn", {"Young", "Zorn"}}}),
        // Without the attribute, after those with it and by their own RDN.
        *MakeEntry("cn=Mia,o=Tekra,c=SE"),
        *MakeEntry("cn=Nils,o=Tekra,c=SE", {{"mail", {"n@tekra.se"}}}),
        *MakeEntry("ou=A,o=Tekra,c=SE"),
        *MakeEntry("cn=Carl,ou=A,o=Tekra,c=SE", {{"SN", {"Able"}}}),
        *MakeEntry("cn=Bob,ou=A,o=Tekra,c=SE", {{"sn", {"Brown"}}}),
        *MakeEntry("cn=Dora,ou=A,o=Tekra,c=SE", {{"sn", {"Brown"}}}),
        *MakeEntry("ou=Sub,ou=A,o=Tekra,c=SE"),
        *MakeEntry("cn=Ulf,ou=Sub,ou=A,o=Tekra,c=SE", {{"sn", {"Aaberg"}}}),
        *MakeEntry("ou=B,o=Tekra,c=SE"),
        *MakeEntry("cn=Dan,ou=B,o=Tekra,c=SE"),
        *MakeEntry("o=Vsk,c=SE"),
    };
    ExpectStrictOrder(ordered, [](const CEntry& a, const CEntry& b) { return a.CompareByOrganisation(b, "sn"); });
}

TEST(CEntryTest, CompareByAttributePutsEntriesWithoutItLast)
{
    const CEntry adams = *MakeEntry("cn=Zed,o=Tekra,c=SE", {{"sn", {"Adams"}}});
    const CEntry young = *MakeEntry("cn=Amy,ou=A,o=Tekra,c=SE", {{"sn", {"Young"}}});
    // Values are compared in stored order and the shorter list comes first when it begins the
    // longer one, so Young alone precedes Young with Berg.
    const CEntry youngAndMore = *MakeEntry("cn=Amy,ou=B,o=Tekra,c=SE", {{"Sn", {"Young", "Berg"}}});
    const CEntry none1 = *MakeEntry("ou=A,o=Tekra,c=SE");
    const CEntry none2 = *MakeEntry("c=SE");

    // Only entries that have the attribute go through the strict check; two without it compare as
    // negative both ways, which the check doesn't accept.
    ExpectStrictOrder({adams, young, youngAndMore},
                      [](const CEntry& a, const CEntry& b) { return a.CompareByAttribute(b, "sn"); });
    EXPECT_LT(young.CompareByAttribute(none1, "sn"), 0);
    EXPECT_GT(none1.CompareByAttribute(young, "sn"), 0);
    // Without the attribute on the other side, this one always comes first.
    EXPECT_LT(none1.CompareByAttribute(none2, "sn"), 0);
    EXPECT_LT(none2.CompareByAttribute(none1, "sn"), 0);
}

TEST(CEntryTest, CompareByTimeOrdersByCreation)
{
    // By name c=DE would come before c=SE, so the opposite result shows that the time decides.
    CEntry early = *MakeEntry("cn=Zed,c=SE");
    CEntry late = *MakeEntry("c=DE");
    CEntry sameSecond = *MakeEntry("c=FI");
    early.m_time = 1000;
    late.m_time = 1001;
    sameSecond.m_time = 1001;
    EXPECT_LT(early.CompareByTime(late), 0);
    EXPECT_GT(late.CompareByTime(early), 0);
    // Equal seconds compare as equal even though the names differ; the name isn't used to break
    // the tie.
    EXPECT_EQ(late.CompareByTime(sameSecond), 0);
}

} // namespace
