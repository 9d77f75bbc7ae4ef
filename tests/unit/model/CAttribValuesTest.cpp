/*
 * Tests how CAttribValues orders two value lists and how it removes one value from its list.
 * Ordering goes value by value and respects case, while removal ignores case, takes one entry for
 * each call and reports whether it found any.
 */
#include "model/CAttribValues.h"
#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CAttribValues Make(std::vector<std::string> values)
{
    CAttribValues attribute;
    attribute.m_strType = "sn";
    attribute.m_values = std::move(values);
    return attribute;
}

int Sign(int value)
{
    // Reduces a comparison result to -1, 0 or 1, so that the tests rely on its sign and not on its
    // size.
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

struct ValuesCase {
    std::vector<std::string> a;
    std::vector<std::string> b;
    int sign;
};

TEST(CAttribValuesTest, CompareValues)
{
    const CScopedCharset charset(CCharset::t61);
    const ValuesCase cases[] = {
        {{}, {}, 0},
        {{"Smith"}, {"Smith"}, 0},
        {{"Adams"}, {"Brown"}, -1},
        {{"Smith"}, {"Smith", "Jones"}, -1},
        {{}, {"Adams"}, -1},
        {{"Smith", "Adams"}, {"Smith", "Brown"}, -1},
        {{"Brown", "Adams"}, {"Adams", "Zorn"}, 1},
        {{"smith"}, {"Smith"}, 1},
    };
    for (const ValuesCase& c : cases) {
        const CAttribValues a = Make(c.a);
        const CAttribValues b = Make(c.b);
        EXPECT_EQ(Sign(a.CompareValues(b)), c.sign) << testing::PrintToString(c.a) << testing::PrintToString(c.b);
        // Swapping the operands must flip the sign, otherwise the order could not be used for
        // sorting.
        EXPECT_EQ(Sign(b.CompareValues(a)), -c.sign) << testing::PrintToString(c.b) << testing::PrintToString(c.a);
    }
}

TEST(CAttribValuesTest, RemoveValueTakesTheFirstMatchIgnoringCase)
{
    CAttribValues attribute = Make({"Alpha", "beta", "BETA", "gamma"});
    EXPECT_TRUE(attribute.RemoveValue("Beta"));
    EXPECT_EQ(attribute.m_values, (std::vector<std::string>{"Alpha", "BETA", "gamma"}));
    EXPECT_FALSE(attribute.RemoveValue("delta"));
    // "gam" is just the start of "gamma"; a value has to match as a whole.
    EXPECT_FALSE(attribute.RemoveValue("gam"));
    EXPECT_EQ(attribute.m_values.size(), 3u);
    EXPECT_TRUE(attribute.RemoveValue("beta"));
    EXPECT_TRUE(attribute.RemoveValue("ALPHA"));
    EXPECT_EQ(attribute.m_values, (std::vector<std::string>{"gamma"}));
}

} // namespace
