/*
 * Checks that a CAttribType reads and compares like the text it was built from, while types built
 * from equal bytes share one stored string. The first test goes through construction, conversion
 * and assignment, and the second compares the addresses that str() returns. The parameterized
 * suite then sets a type against a std::string, a C string and another CAttribType and expects the
 * same result from each.
 */
#include "model/CAttribType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CAttribTypeTest, HoldsTheTextItWasGiven)
{
    const CAttribType empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.str(), "");
    EXPECT_EQ(empty, CAttribType(std::string()));

    CAttribType type = std::string("telephoneNumber");
    const std::string& text = type;
    EXPECT_EQ(text, "telephoneNumber");
    EXPECT_EQ(type.size(), 15u);
    EXPECT_STREQ(type.c_str(), "telephoneNumber");

    type = "mail";
    EXPECT_EQ(type.str(), "mail");
    type = std::string();
    EXPECT_TRUE(type.empty());
}

TEST(CAttribTypeTest, EqualBytesShareOneText)
{
    const std::string built = std::string("given") + "Name";
    const CAttribType a(built);
    const CAttribType b("givenName");
    // Equal addresses show that the two share one string object, although their source strings
    // were built separately.
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_EQ(a, b);
    // Case counts: "cn" and "CN" are two texts.
    EXPECT_NE(CAttribType("cn"), CAttribType("CN"));
    EXPECT_NE(&CAttribType("cn").str(), &CAttribType("CN").str());
}

struct CompareCase {
    const char* type;
    const char* text;
    // Follows byte order, not the alphabet: "cn" against "CN" is 1 because lower-case letters have
    // the higher codes.
    int sign;
};

class CAttribTypeCompareTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CAttribTypeCompareTest, ComparesAsItsText)
{
    const CompareCase& c = GetParam();
    const CAttribType type(c.type);
    const std::string text(c.text);
    EXPECT_EQ(type == text, c.sign == 0);
    EXPECT_EQ(text == type, c.sign == 0);
    EXPECT_EQ(type == c.text, c.sign == 0);
    EXPECT_EQ(type != text, c.sign != 0);
    EXPECT_EQ(type < text, c.sign < 0);
    EXPECT_EQ(type < CAttribType(c.text), c.sign < 0);
    EXPECT_EQ(CAttribType(c.text) < type, c.sign > 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, CAttribTypeCompareTest,
                         testing::Values(CompareCase{"cn", "cn", 0}, CompareCase{"cn", "sn", -1},
                                         CompareCase{"sn", "cn", 1}, CompareCase{"cn", "CN", 1},
                                         CompareCase{"", "", 0}, CompareCase{"", "a", -1},
                                         CompareCase{"mail", "mailbox", -1}));

} // namespace
