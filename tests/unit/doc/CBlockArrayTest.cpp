/*
 * Checks CBlockArray against a std::vector that serves as the model: the edit tests apply the same
 * change to both and compare the contents afterwards. The scripted test draws its positions and
 * the choice to erase from a generator with a fixed seed, so a failing step comes back on the next
 * run. With unique_ptr elements the array has to move what it holds, since copies would not
 * compile. Bulk assignment, copying and equality have a test of their own.
 */
#include "doc/CBlockArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using Array = CBlockArray<std::unique_ptr<int>>;

std::vector<int> Contents(const Array& array)
{
    std::vector<int> values;
    for (const auto& element : array)
        values.push_back(*element);
    return values;
}

// Each step inserts (or, with bErase, removes) at the position that at
// gives for the current size; the array must match a plain vector after
// every step.
struct Script {
    const char* name;
    int steps;
    std::size_t (*at)(std::size_t size, std::mt19937& random);
    bool (*bErase)(std::size_t size, std::mt19937& random);
};

class BlockArrayScript : public ::testing::TestWithParam<Script> {};

TEST_P(BlockArrayScript, MatchesAPlainArray)
{
    const Script& script = GetParam();
    std::mt19937 random(7);
    Array array;
    std::vector<int> model;
    for (int step = 0; step < script.steps; ++step) {
        const std::size_t size = model.size();
        const std::size_t at = script.at(size, random);
        // An empty model skips bErase altogether and inserts, so no random number is drawn for it.
        if (size > 0 && script.bErase(size, random)) {
            // at may equal size, a valid insert position but no element: with size 5 and at 5,
            // index 4 is erased.
            const std::size_t index = std::min(at, size - 1);
            array.erase(index);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            // The step number is the value, so no two elements are equal and a misplaced one shows
            // in the comparison.
            array.insert(at, std::make_unique<int>(step));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), step);
        }
        ASSERT_EQ(array.size(), model.size()) << "step " << step;
        ASSERT_EQ(Contents(array), model) << "step " << step;
    }
    for (std::size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(*array[i], model[i]);
}

// More than three times kBlockSize, so the insert-only scripts end with more elements than three
// blocks of that size hold.
constexpr int kSteps = 3 * static_cast<int>(Array::kBlockSize) + 17;

// The last two scripts erase with a chance of one in three. Two inserts then meet one erase on
// average, and 4 * kSteps steps end near 4/3 * kSteps elements.
INSTANTIATE_TEST_SUITE_P(
    Edits, BlockArrayScript,
    ::testing::Values(
        Script{"append", kSteps, [](std::size_t size, std::mt19937&) { return size; },
               [](std::size_t, std::mt19937&) { return false; }},
        Script{"prepend", kSteps, [](std::size_t, std::mt19937&) { return std::size_t {0}; },
               [](std::size_t, std::mt19937&) { return false; }},
        Script{"random_inserts", kSteps,
               [](std::size_t size, std::mt19937& r) { return std::uniform_int_distribution<std::size_t>(0, size)(r); },
               [](std::size_t, std::mt19937&) { return false; }},
        Script{"mixed", 4 * kSteps,
               [](std::size_t size, std::mt19937& r) { return std::uniform_int_distribution<std::size_t>(0, size)(r); },
               [](std::size_t, std::mt19937& r) { return std::uniform_int_distribution<int>(0, 2)(r) == 0; }},
        Script{"erase_front_and_back", 4 * kSteps,
               [](std::size_t size, std::mt19937& r) { return std::uniform_int_distribution<int>(0, 1)(r) ? size : 0; },
               [](std::size_t, std::mt19937& r) { return std::uniform_int_distribution<int>(0, 2)(r) == 0; }}),
    [](const ::testing::TestParamInfo<Script>& param) { return param.param.name; });

// Removing every element, from the middle, across the block boundaries,
// deletes each owned one and leaves an array that grows again.
TEST(BlockArray, EraseToEmptyThenReuse)
{
    Array array;
    std::vector<int> model;
    const int count = 2 * static_cast<int>(Array::kBlockSize) + 1;
    for (int k = 0; k < count; ++k) {
        array.push_back(std::make_unique<int>(k));
        model.push_back(k);
    }
    while (!model.empty()) {
        // For the last element 1 / 2 gives 0, still a valid index.
        const std::size_t middle = model.size() / 2;
        array.erase(middle);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(middle));
        ASSERT_EQ(Contents(array), model);
    }
    EXPECT_TRUE(array.empty());
    array.insert(0, std::make_unique<int>(5));
    EXPECT_EQ(Contents(array), std::vector<int> {5});
}

TEST(BlockArray, AssignKeepsTheOrder)
{
    std::vector<std::unique_ptr<int>> elements;
    std::vector<int> model;
    for (int k = 0; k < 300; ++k) {
        elements.push_back(std::make_unique<int>(k));
        model.push_back(k);
    }
    Array array;
    array.Assign(std::move(elements));
    EXPECT_TRUE(elements.empty());
    ASSERT_EQ(array.size(), 300u);
    EXPECT_EQ(Contents(array), model);

    CBlockArray<short> levels;
    levels.assign(260, 2);
    levels[259] = 3;
    const CBlockArray<short> copy = levels;
    EXPECT_EQ(copy, levels);
    // copy must own its elements: it keeps 260 of them while levels drops to 259.
    levels.pop_back();
    EXPECT_FALSE(copy == levels);
}

} // namespace
