/*
 * Checks the sign and order of two text comparisons on Windows-1252 bytes. CompareNoCase treats
 * capitals and small letters as equal, while CompareCollate uses case to break ties between texts
 * that fold alike. Each test keeps a charset object alive to its end, so it spans the comparisons
 * made there.
 */
#include "platform/StringCompare.h"
#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Reduces a result to -1, 0 or 1, as the tests rely on its sign and not its size: -32 gives 0 - 1
// = -1.
int Sign(int n) { return (n > 0) - (n < 0); }

TEST(StringCompare, NoCaseFoldsWindows1252Letters)
{
    const CScopedCharset charset(CCharset::t61);
    // Folding goes to small letters: "[" is 0x5B, below "a" at 0x61 but above "A" at 0x41, so
    // folding to capitals would reverse that row.
    const struct {
        std::string a, b;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"abc", "ABC", 0},
        {"Keldorn", "kELDORN", 0},
        {"\xC5sa", "\xE5SA", 0},         // A ring
        {"\xDE", "\xFE", 0},             // thorn
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", 0},
        {"\xD7", "\xF7", -1},            // multiplication and division signs stay apart
        {"\xDF", "\xFF", -1},            // sharp s has no capital here
        {"a", "b", -1},
        {"B", "a", 1},
        {"ab", "abc", -1},
        {"abc", "AB", 1},
        {"z", "\xE4", -1},               // unsigned bytes: a umlaut after z
        {"\x80", "a", 1},
        {"[", "a", -1},                  // folded letters sort after the brackets
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.expected);
        // Swapping the arguments must flip the sign, and equal texts must stay at 0.
        EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.expected);
    }
}

TEST(StringCompare, CollateOrdersByFoldedTextThenByCase)
{
    const CScopedCharset charset(CCharset::t61);
    // "Abc" and "aBc" fold alike, so their first differing bytes decide, 0x41 before 0x61.
    const struct {
        std::string a, b;
        int expected;
    } cases[] = {
        {"abc", "abc", 0},
        {"", "", 0},
        {"ABC", "abc", -1},
        {"Abc", "aBc", -1},
        {"\xC5", "\xE5", -1},
        {"\x8A", "\x9A", -1},
        {"abc", "ABD", -1},   // the folded text decides first
        {"Zebra", "apple", 1},
        {"a", "AB", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(Sign(CompareCollate(c.a, c.b)), c.expected);
        EXPECT_EQ(Sign(CompareCollate(c.b, c.a)), -c.expected);
    }
}

TEST(StringCompare, CollateIsATotalOrderWhereOnlyIdenticalTextsAreEqual)
{
    const CScopedCharset charset(CCharset::t61);
    std::vector<std::string> words = {"b", "B", "a", "A", "ab", "Ab", "aB", "\xE5", "\xC5", "z", "", "\xFF", "\x9F"};
    std::sort(words.begin(), words.end(),
              [](const std::string& x, const std::string& y) { return CompareCollate(x, y) < 0; });
    // 0x9F folds to 0xFF and so lands after 0xE5, although its own byte value is lower.
    const std::vector<std::string> expected = {"", "A", "a", "Ab", "aB", "ab", "B", "b", "z", "\xC5", "\xE5", "\x9F", "\xFF"};
    EXPECT_EQ(words, expected);
    // The words are all distinct, so a 0 off the diagonal would mean two different texts compare
    // as equal.
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t j = 0; j < words.size(); ++j)
            EXPECT_EQ(CompareCollate(words[i], words[j]) == 0, i == j);
    }
}

} // namespace
