#include "blocktext/block_sort.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace parvell;

namespace {

int calls = 0;

int compare_ints(const void* a, const void* b)
{
    ++calls;
    int x;
    int y;
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    return (x > y) - (x < y);
}

// Three-byte elements ordered by their first byte only, so equal keys with
// different tails show the sort moves whole elements.
int compare_first_byte(const void* a, const void* b)
{
    return static_cast<int>(*static_cast<const uint8_t*>(a)) - static_cast<int>(*static_cast<const uint8_t*>(b));
}

std::vector<int> pseudo_ints(size_t n, uint32_t seed, int range)
{
    std::vector<int> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (int& e : v) {
        x = x * 1103515245u + 12345u;
        e = static_cast<int>((x >> 8) % static_cast<uint32_t>(range));
    }
    return v;
}

} // namespace

TEST(Quicksort, SortsLikeTheStandardSortForManySizes)
{
    for (size_t n : {0, 1, 2, 3, 7, 8, 9, 10, 17, 64, 100, 1000, 5000}) {
        for (int range : {1, 3, 1000000}) {
            std::vector<int> v = pseudo_ints(n, static_cast<uint32_t>(n + range), range);
            std::vector<int> expected = v;
            std::sort(expected.begin(), expected.end());
            Quicksort(v.data(), v.size(), sizeof(int), compare_ints);
            ASSERT_EQ(v, expected) << n << " elements in range " << range;
        }
    }
}

TEST(Quicksort, MovesWholeElementsOfAnyWidth)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < 300; ++i) {
        v.push_back(static_cast<uint8_t>((i * 37) % 11));
        v.push_back(static_cast<uint8_t>(i));
        v.push_back(static_cast<uint8_t>(~i));
    }
    Quicksort(v.data(), 300, 3, compare_first_byte);
    for (size_t i = 0; i < 300; ++i) {
        if (i > 0) {
            ASSERT_LE(v[3 * (i - 1)], v[3 * i]);
        }
        ASSERT_EQ(v[3 * i + 2], static_cast<uint8_t>(~v[3 * i + 1]));
    }
}

TEST(Quicksort, SmallCountsNeedNoComparisonOrOnlyTheShortSort)
{
    int one = 5;
    calls = 0;
    Quicksort(&one, 1, sizeof(int), compare_ints);
    Quicksort(nullptr, 0, sizeof(int), compare_ints);
    Quicksort(&one, 5, 0, compare_ints);
    EXPECT_EQ(calls, 0);

    // Up to 8 elements the short sort does it all, call for call.
    for (size_t n = 2; n <= 8; ++n) {
        std::vector<int> a = pseudo_ints(n, 9, 100);
        std::vector<int> b = a;
        calls = 0;
        Quicksort(a.data(), n, sizeof(int), compare_ints);
        const int by_quicksort = calls;
        calls = 0;
        Quicksort_Shortsort(reinterpret_cast<uint8_t*>(b.data()), reinterpret_cast<uint8_t*>(b.data() + n - 1),
                            sizeof(int), compare_ints);
        EXPECT_EQ(by_quicksort, calls) << n;
        EXPECT_EQ(a, b);
    }
}

TEST(Quicksort, EqualElementsTakeOnePartition)
{
    std::vector<int> v(1000, 42);
    calls = 0;
    Quicksort(v.data(), v.size(), sizeof(int), compare_ints);
    // One pass over the array; a recursing sort would need ~n log n calls.
    EXPECT_LT(calls, 2100);
    EXPECT_EQ(v, std::vector<int>(1000, 42));
}

TEST(CompareBB, ComparesTheOrdersBytesUnsigned)
{
    const uint8_t high[8] = {200, 1, 1, 1, 1, 1, 1, 9};
    const uint8_t low[8] = {65, 1, 1, 1, 1, 1, 1, 0};
    const uint8_t same_but_last[8] = {200, 1, 1, 1, 1, 1, 1, 0};
    const uint8_t* ph = high;
    const uint8_t* pl = low;
    const uint8_t* ps = same_but_last;
    BB_Order = 7;
    EXPECT_EQ(Compare_BB(&ph, &pl), 135);
    EXPECT_EQ(Compare_BB(&pl, &ph), -135);
    EXPECT_EQ(Compare_BB(&ph, &ps), 0);  // the 8th byte is past the block
    BB_Order = 8;
    EXPECT_EQ(Compare_BB(&ph, &ps), 9);
    BB_Order = 0;
    EXPECT_EQ(Compare_BB(&ph, &pl), 0);
    BB_Order = 7;
}
