/*
 * Checks an array container with strings long enough to own heap memory. One parameterised test
 * takes the same values through growth, copying, moving, clearing and reuse; the others cover
 * erasing, appending the array's own element, and comparison with arrays and vectors.
 */
#include "model/CSmallArray.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Longer than the short-string buffer, so that a copy that shares or loses
// its heap text shows under the sanitizers.
const std::string kLong = "a value longer than any short-string buffer";

// Reading through the iterators checks the contents without relying on the array's own comparison.
Strings Held(const CSmallArray<std::string>& array)
{
    return Strings(array.begin(), array.end());
}

class CSmallArraySizeTest : public testing::TestWithParam<Strings> {};

// Every operation at the sizes that matter: empty, inline, just on the heap, grown.
TEST_P(CSmallArraySizeTest, KeepsItsElementsThroughCopiesAndMoves)
{
    const Strings& values = GetParam();
    CSmallArray<std::string> array;
    for (const std::string& value : values)
        array.push_back(value);
    EXPECT_EQ(array.size(), values.size());
    EXPECT_EQ(array.empty(), values.empty());
    EXPECT_EQ(Held(array), values);
    EXPECT_TRUE(array == values);

    CSmallArray<std::string> copy(array);
    EXPECT_EQ(copy, array);
    // The three elements already held must go, whether the new contents are shorter or, with five
    // values, longer.
    CSmallArray<std::string> assigned{"x", "y", "z"};
    assigned = array;
    EXPECT_EQ(assigned, array);

    CSmallArray<std::string> moved(std::move(copy));
    EXPECT_EQ(Held(moved), values);
    EXPECT_TRUE(copy.empty());
    // The moved-from array must accept new elements, not just report that it is empty.
    copy.push_back("after move");
    EXPECT_EQ(Held(copy), Strings{"after move"});

    CSmallArray<std::string> moveAssigned{kLong, kLong};
    moveAssigned = std::move(moved);
    EXPECT_EQ(Held(moveAssigned), values);

    CSmallArray<std::string> fromVector;
    fromVector = Strings(values);
    EXPECT_EQ(fromVector, array);

    array.clear();
    EXPECT_TRUE(array.empty());
    // The arguments go to the string constructor taking a pointer and a length, so five characters
    // are kept.
    array.emplace_back(kLong.c_str(), 5);
    EXPECT_EQ(Held(array), Strings{"a val"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, CSmallArraySizeTest,
                         testing::Values(Strings{}, Strings{kLong}, Strings{"one", kLong},
                                         Strings{"1", "2", "3", kLong, "5"}));

TEST(CSmallArrayTest, Erase)
{
    struct EraseCase {
        Strings values;
        std::size_t position;
        Strings left;
    };
    const EraseCase cases[] = {
        {{kLong}, 0, {}},
        {{"a", kLong}, 0, {kLong}},
        {{"a", kLong}, 1, {"a"}},
        {{"a", "b", "c"}, 1, {"a", "c"}},
    };
    for (const EraseCase& c : cases) {
        CSmallArray<std::string> array;
        array = c.values;
        // The returned iterator stands at the erased position, which is the end if the last
        // element went.
        const auto next = array.erase(array.begin() + c.position);
        EXPECT_EQ(next - array.begin(), static_cast<std::ptrdiff_t>(c.position));
        EXPECT_EQ(Held(array), c.left);
        array.push_back("end");
        EXPECT_EQ(array.back(), "end");
    }
}

TEST(CSmallArrayTest, PushBackOfItsOwnElementWhileGrowing)
{
    CSmallArray<std::string> array{kLong};
    // The argument refers into the array itself, so its text must be copied before growth releases
    // the old storage.
    array.push_back(array.front());
    array.push_back(array[1]);
    EXPECT_EQ(Held(array), (Strings{kLong, kLong, kLong}));
}

TEST(CSmallArrayTest, ComparesElementByElement)
{
    const CSmallArray<std::string> a{"x", "y"};
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(a, (CSmallArray<std::string>{"x", "y"}));
    EXPECT_NE(a, (CSmallArray<std::string>{"x"}));
    EXPECT_NE(a, (CSmallArray<std::string>{"x", "z"}));
    EXPECT_FALSE(a == (Strings{"x", "y", "z"}));
    EXPECT_TRUE((Strings{"x", "y"}) == a);
}

} // namespace
