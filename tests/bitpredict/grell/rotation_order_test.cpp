/*
 * Checks rotation_less against rotations written out as strings, then sortRotations against a
 * stable sort that uses rotation_less, so the second check rests on the first. Besides the order
 * itself, the sort has to keep equal rotations in ascending position and leave the block and its
 * slack as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "bitpredict/grell/rotation_order.h"
#include "tests/bitpredict/grell/block_fixtures.h"

using namespace grell;

namespace {

// The plain definition: a stable comparison sort with the block's own
// comparator, fine for the small blocks of these tests.
std::vector<int32_t> referenceOrder(const std::vector<uint8_t>& b, int32_t n)
{
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The positions go in ascending and the sort is stable, so equal rotations stay ascending.
    // That leaves exactly one right order, even for a periodic block.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t i, int32_t j) { return rotation_less(b.data(), n, i, j); });
    return order;
}

// Rotation of position i as a string, straight from the definition.
std::string rotation(const std::string& s, size_t i)
{
    // For "abc", position 0 gives "bca". The last position has an empty first part and gives the
    // whole string back.
    return s.substr(i + 1) + s.substr(0, i + 1);
}

} // namespace

TEST(RotationLess, MatchesTheDefinitionAndItsEdges)
{
    for (const std::string& s : tricky_blocks()) {
        // Each block takes n * n string comparisons, so the longer ones are left to the sort
        // tests.
        if (s.size() > 300) continue;
        const auto b = withSlack(s);
        const int32_t n = int32_t(s.size());
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j)
                ASSERT_EQ(rotation_less(b.data(), n, i, j),
                          rotation(s, size_t(i)) < rotation(s, size_t(j)))
                    << "block size " << n << " i=" << i << " j=" << j;
    }
    const auto b = withSlack("abc");
    // Position -1 comes after position 0 and is not less than itself, as a strict order requires.
    EXPECT_FALSE(rotation_less(b.data(), 3, -1, 0));
    EXPECT_TRUE(rotation_less(b.data(), 3, 0, -1));
    EXPECT_FALSE(rotation_less(b.data(), 3, -1, -1));
}

TEST(RotationLess, SlackRepeatsShortBlocks)
{
    const auto b = withSlack("abc");
    for (int k = 0; k < kBlockSlack; ++k) EXPECT_EQ(b[size_t(3 + k)], "abc"[k % 3]);
}

TEST(SortRotations, SameOrderAsTheComparatorSort)
{
    for (const std::string& s : tricky_blocks()) {
        auto b = withSlack(s);
        const int32_t n = int32_t(s.size());
        std::vector<int32_t> order(static_cast<size_t>(n));
        sortRotations(b.data(), n, order.data());
        ASSERT_EQ(order, referenceOrder(b, n)) << "block of " << n << " bytes";
    }
}

TEST(SortRotations, EqualRotationsKeepAscendingPositions)
{
    auto b = withSlack(std::string(1 << 16, '\0'));
    std::vector<int32_t> order(1 << 16);
    sortRotations(b.data(), 1 << 16, order.data());
    for (int32_t k = 0; k < (1 << 16); ++k) ASSERT_EQ(order[size_t(k)], k);
}

TEST(SortRotations, ManySmallBlocksMatchTheComparatorSort)
{
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    for (int round = 0; round < 3000; ++round) {
        const int32_t n = int32_t(1 + next() % 150);
        // The steps of 5 here and 3 below share no factor, so within 15 rounds each alphabet size
        // meets both kinds of block.
        const uint32_t alphabet = (const uint32_t[]){1, 2, 3, 4, 256}[round % 5];
        std::string s;
        // Every third block repeats a short random unit, so it is
        // periodic or nearly so.
        const int32_t unit = round % 3 == 0 ? int32_t(1 + next() % 8) : n;
        // A small alphabet takes the top byte values: size 3 gives 253 to 255.
        for (int32_t i = 0; i < unit; ++i) s += char(alphabet == 256 ? next() : 255 - next() % alphabet);
        while (int32_t(s.size()) < n) s += s.substr(0, size_t(unit));
        // The copies can overshoot: a unit of 8 for n = 150 grows to 152 bytes, and the cut leaves
        // a partial last copy.
        s.resize(size_t(n));
        auto b = withSlack(s);
        std::vector<int32_t> order(static_cast<size_t>(n));
        sortRotations(b.data(), n, order.data());
        ASSERT_EQ(b, withSlack(s)) << "the block must be left as it was, round " << round;
        ASSERT_EQ(order, referenceOrder(b, n)) << "round " << round;
    }
}
