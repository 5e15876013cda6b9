/*
 * Tests two ways of sorting fixed-size text blocks: a general quicksort driven by a comparison
 * function, and a sorter of block positions. The quicksort is checked against std::sort and by
 * counting comparisons. The position sorter goes through allocate, sort and then a walk that
 * passes each distinct block to a callback and fills the triads, which map the text's consecutive
 * blocks to places in the pool. Compare_BB reads its block length from the global BB_Order, so
 * that must be set before a call.
 */
#include "blocktext/bb_pool.h"
#include "blocktext/block_sort.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace parvell;

namespace {

// Shared by the tests through compare_ints and never reset there, so a test sets it to 0 just
// before the sort it measures.
int calls = 0;

int compare_ints(const void* a, const void* b)
{
    ++calls;
    int x;
    int y;
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    // Two comparisons give -1, 0 or 1 without the overflow that x - y could have for distant
    // values.
    return (x > y) - (x < y);
}

// Three-byte elements ordered by their first byte only, so equal keys with
// different tails show the sort moves whole elements.
int compare_first_byte(const void* a, const void* b)
{
    return static_cast<int>(*static_cast<const uint8_t*>(a)) - static_cast<int>(*static_cast<const uint8_t*>(b));
}

// Repeatable values from 0 to range - 1; range must be above zero because it is a divisor. The
// shift drops the low bits of the generator, which repeat after short periods.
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
        // Range 1 makes the elements all equal, 3 gives long groups of duplicates, and 1000000
        // leaves few or none.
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
        // The third byte is the complement of the second, so it shows whether an element stayed in
        // one piece: i = 1 gives 4, 1, 254.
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
    // A width of 0 must return at once as well; the count of 5 is more than the one int behind the
    // pointer.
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
        // The short sort takes the addresses of the first and the last element, not one past the
        // end, hence n - 1.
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
    // The result is the difference of the first unequal bytes, 200 - 65 = 135. Read as signed, 200
    // would be -56 and sort below 65.
    EXPECT_EQ(Compare_BB(&ph, &pl), 135);
    EXPECT_EQ(Compare_BB(&pl, &ph), -135);
    EXPECT_EQ(Compare_BB(&ph, &ps), 0);  // the 8th byte is past the block
    BB_Order = 8;
    EXPECT_EQ(Compare_BB(&ph, &ps), 9);
    BB_Order = 0;
    // With no bytes to compare, any two blocks are equal.
    EXPECT_EQ(Compare_BB(&ph, &pl), 0);
    // The order is a global that outlives this test, so it is put back to 7.
    BB_Order = 7;
}

namespace {

// Whole pieces are appended until there is enough and the surplus is cut off, so the last piece
// may be partial. An empty piece would never reach a size above zero.
std::string repeated(const std::string& piece, size_t size)
{
    std::string s;
    while (s.size() < size)
        s += piece;
    s.resize(size);
    return s;
}

} // namespace

// The positions sorted in 8-byte words against a plain sort of the blocks
// themselves, then the pool and triads made from them, over texts of every
// shape the words must cope with: counts on both sides of the point where
// the block no longer fits beside the position, long runs of one block,
// the smallest and largest blocks at the very end, bytes above 127.
TEST(SortedBlocks, SortsLikeAPlainSortAndGivesThePoolAndTriads)
{
    const std::string text = suite::pseudoText(60000, 7);
    std::string two_ranges(20000, 'z');
    // The blocks starting at these two letters share their last six bytes and sort far apart from
    // each other's neighbours, first and second among the distinct blocks.
    two_ranges[5000] = 'a';
    two_ranges[12000] = 'c';
    const struct {
        const char* name;
        std::string text;
        std::vector<uint32_t> orders;
    } cases[] = {
        {"one block", "abcdefg", {7}},
        {"short of a block", "abcdef", {7}},
        {"every order", text.substr(0, 5000), {1, 2, 3, 4, 5, 6, 7, 8}},
        {"256 positions", text.substr(0, 262), {7}},
        {"257 positions", text.substr(0, 263), {7}},
        {"prose", text, {7, 8}},
        {"one byte repeated", std::string(40000, 'e'), {7}},
        {"runs of one block", repeated("abcdefg", 7000) + repeated("abcdefh", 7003) + text.substr(0, 3000), {7}},
        {"runs shifted by a byte", repeated("ab", 20001) + std::string(9000, 'b') + repeated("ba", 5000), {7}},
        {"lowest block last", text.substr(0, 20000) + std::string(7, '\0'), {7}},
        {"highest block last", text.substr(0, 20000) + std::string(9, '\xff'), {7, 3}},
        // "azzzzzz" and "czzzzzz" differ only in bits that pick the range.
        {"neighbour blocks in two ranges", two_ranges, {7}},
        {"binary", suite::pseudoRandomBytes(70000, 3), {7, 2}},
        {"bytes above 127", repeated("\x80\xff\x7f\x01 \xc8" "A", 30001), {7}},
    };
    for (const auto& c : cases) {
        for (const uint32_t order : c.orders) {
            SCOPED_TRACE(std::string(c.name) + ", order " + std::to_string(order));
            const uint32_t n = static_cast<uint32_t>(c.text.size());
            // One position for each place a whole block fits: 262 bytes at order 7 give 256, and
            // 263 give 257. Adding 1 to n before the test keeps the subtraction from wrapping to a
            // huge count on short texts.
            const uint32_t count = n + 1 >= order ? n - order + 1 : 0;
            // Bytes past the text that are no part of any block.
            std::string padded = c.text + std::string(16, '\xa5');
            const auto* bytes = reinterpret_cast<const uint8_t*>(padded.data());

            std::vector<std::string> blocks;
            for (uint32_t i = 0; i < count; ++i)
                blocks.push_back(c.text.substr(i, order));
            std::vector<std::string> expected = blocks;
            // Plain char may be signed, which would put bytes above 127 first, so the reference
            // order compares them as unsigned.
            std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
                return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
                });
            });

            SortedBlocks sorted;
            ASSERT_TRUE(sorted.allocate(count, order));
            sorted.sort(bytes);
            std::vector<bool> seen(count, false);
            for (uint32_t j = 0; j < count; ++j) {
                const uint32_t p = sorted.position(j);
                ASSERT_LT(p, count) << j;
                // Together with the range check, no repeats among count positions means that none
                // is missing either.
                ASSERT_FALSE(seen[p]) << "position " << p << " twice";
                seen[p] = true;
                // The block's content is compared, not its position, so equal blocks may come in
                // either order.
                ASSERT_TRUE(blocks[p] == expected[j]) << "word " << j << " holds position " << p;
            }

            std::string pool;
            // Three stale entries and a stopped flag of true go in, so the checks below also show
            // that the call replaces both, even when there are no blocks.
            std::vector<uint32_t> triads(3, 99);
            bool stopped = true;
            const uint64_t distinct = sorted.for_each_distinct_block(
                bytes, triads,
                [&](const uint8_t* b) {
                    pool.append(reinterpret_cast<const char*>(b), order);
                    return true;
                },
                stopped);
            EXPECT_FALSE(stopped);
            // unique drops only adjacent duplicates, which is enough because the blocks are
            // already sorted.
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            std::string expected_pool;
            for (const std::string& e : expected)
                expected_pool += e;
            EXPECT_EQ(distinct, expected.size());
            EXPECT_TRUE(pool == expected_pool);
            // One triad for each whole block counted from the start of the text; 263 bytes at
            // order 7 give 37, and the last 4 bytes belong to none.
            ASSERT_EQ(triads.size(), n / order);
            // Looking up triads[k] in the pool must give back the k-th block of the text, so pool
            // and triads together restore its whole blocks.
            for (uint32_t k = 0; k < n / order; ++k)
                ASSERT_TRUE(pool.substr(size_t{triads[k]} * order, order) == c.text.substr(size_t{k} * order, order))
                    << "block " << k;
        }
    }
}

TEST(SortedBlocks, StopsWhereTheWriterFailsAndRefusesWhatDoesNotFit)
{
    const std::string text = suite::pseudoText(3000, 9) + std::string(16, '\0');
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    SortedBlocks sorted;
    // A text of 3000 bytes has 2994 positions for blocks of 7; the 16 zero bytes after it belong
    // to none of them.
    ASSERT_TRUE(sorted.allocate(3000 - 6, 7));
    sorted.sort(bytes);
    std::vector<uint32_t> triads;
    bool stopped = false;
    int calls_left = 5;
    // The callback accepts five blocks and refuses the sixth, and the refused one is not counted
    // in the result.
    EXPECT_EQ(sorted.for_each_distinct_block(
                  bytes, triads, [&](const uint8_t*) { return calls_left-- > 0; }, stopped),
              5u);
    EXPECT_TRUE(stopped);

    // One position above the maximum must be refused, as must the orders just outside 1 to 8.
    EXPECT_FALSE(sorted.allocate(SortedBlocks::kMaxPositions + 1, 7));
    EXPECT_FALSE(sorted.allocate(10, 0));
    EXPECT_FALSE(sorted.allocate(10, 9));
}
