#include "model/CPostalAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* value;
    std::vector<std::string> lines;
};

class SplitPostalAddressTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPostalAddressTest, SplitsIntoLines)
{
    EXPECT_EQ(CPostalAddress::SplitPostalAddress(GetParam().value), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SplitPostalAddressTest,
    ::testing::Values(
        SplitCase{"Box 12 $ Town $ Country", {"Box 12", "Town", "Country"}},
        SplitCase{"One line only", {"One line only"}},
        SplitCase{"", {""}},
        // No blank before the "$": the character in front of it goes.
        SplitCase{"Box 12$ Town", {"Box 1", "Town"}},
        // A leading "$" gives an empty first line and skips the character after it.
        SplitCase{"$ Town", {"", "Town"}},
        SplitCase{"$Town", {"", "own"}},
        // A "$" one character in still gives an empty line.
        SplitCase{"A$ Town", {"", "Town"}},
        // Nothing after the separator: no further line.
        SplitCase{"Box 12 $ ", {"Box 12"}},
        SplitCase{"Box 12 $", {"Box 12"}},
        // Two separators in a row give an empty line between.
        SplitCase{"Box 12 $ $ Town", {"Box 12", "", "Town"}},
        // Bytes above 0x7F pass through untouched.
        SplitCase{"G\xF6tgatan 3 $ 116 46 Stockholm", {"G\xF6tgatan 3", "116 46 Stockholm"}}));

} // namespace
