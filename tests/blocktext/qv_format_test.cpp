/*
 * Tests the parts of the QV format in memory, without running the program. Number texts and file
 * names come first, then the header and its fields, the decoding of a payload, the order of the
 * pool and the gain. start_of and check join the field encoder to the start check, so a test can
 * claim any file size without making a file. pool_check does the same for the pool check, whose
 * answers are compared with fixed block numbers or with the plain search in first_out_of_order.
 * The tests share no state and can run in any order.
 */
#include "blocktext/bb_pool.h"
#include "blocktext/number_text.h"
#include "blocktext/qv_format.h"
#include "blocktext/qv_names.h"
#include "tests/blocktext/expected_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace parvell;

TEST(NumberToCommas, FieldOfTwentyDigitsAndSixCommas)
{
    // One byte more than the field, for the terminating zero. The largest 64-bit number has
    // exactly 20 digits, so it fills the field with no leading zero.
    char buf[kCommaField + 1];
    EXPECT_STREQ(Number_To_Commas(7, buf, 10), "00,000,000,000,000,000,007");
    EXPECT_STREQ(Number_To_Commas(1234567, buf, 10), "00,000,000,000,001,234,567");
    EXPECT_STREQ(Number_To_Commas(255, buf, 16), "00,000,000,000,000,000,0ff");
    EXPECT_STREQ(Number_To_Commas(UINT64_MAX, buf, 10), "18,446,744,073,709,551,615");
    EXPECT_EQ(bb_file_name(7), "BB007.txt");
    // The name has room for three digits, so a larger number keeps its last three.
    EXPECT_EQ(bb_file_name(1234), "BB234.txt");
}

TEST(NumberNames, QvNamesAndTheirRestoredNames)
{
    struct Case {
        const char* name;
        bool qv;
    };
    // The ending counts in either case, but it must be the last three characters and include the
    // dot.
    for (Case c : {Case{"a.QV", true}, Case{"a.qv", true}, Case{"a.qV", true}, Case{"a.txt.QV", true},
                   Case{".QV", true}, Case{"aQV", false}, Case{"QV", false}, Case{"q", false}, Case{"a.QVX", false},
                   Case{"a,QV", false}, Case{"a.txt", false}})
        EXPECT_EQ(names_qv_file(c.name), c.qv) << c.name;
    EXPECT_EQ(Strip_Extension("a.txt.QV"), "a.txt");
    EXPECT_EQ(Strip_Extension("b.qv"), "b");
    // Cutting here would leave an empty name, so the name comes back whole. The caller then has to
    // notice that input and output are the same.
    EXPECT_EQ(Strip_Extension(".QV"), ".QV");
    EXPECT_EQ(Strip_Extension("plain"), "plain");
}

TEST(QvHeader, IsTheFormatTextEndingInByte26)
{
    const std::string& h = qv_header();
    ASSERT_EQ(h.size(), kHeaderSize);
    EXPECT_EQ(h.substr(0, 39), "[Quorvantel_Quorvantellius_revision_1]\n");
    EXPECT_NE(h.find("followed by the (Original_Size%BB_Order) bytes of literals."), std::string::npos);
    EXPECT_EQ(h.back(), '\x1A');
    // 20 bytes at order 7 are 2 triads of 3 bytes and 6 literals, and 2 pool blocks take 14 bytes:
    // 305 in all.
    EXPECT_EQ(qv_size_for(20, 2, 7), 279u + 14 + 6 + 6);
}

namespace {

// Makes the first 279 bytes of a QV file, header text and fields, with values that need not agree
// with each other.
std::string start_of(uint32_t order, uint32_t size, uint32_t pool)
{
    std::string s = qv_header();
    uint8_t f[kFieldsSize];
    encode_fields(QvFields{order, size, pool}, f);
    s.append(reinterpret_cast<const char*>(f), kFieldsSize);
    return s;
}

// file_size is a claim, independent of how many bytes start holds, so sizes above a gigabyte cost
// nothing to test. Returns the reason for a refusal, or an empty string.
std::string check(const std::string& start, uint64_t file_size)
{
    QvFields f;
    return check_qv_start(reinterpret_cast<const uint8_t*>(start.data()), file_size, f);
}

} // namespace

TEST(QvCheck, AcceptsConsistentFieldsOnly)
{
    // The accepted cases include an empty text with an empty pool, and a text of 6 bytes that is
    // all literals: 279 + 6 = 285.
    EXPECT_EQ(check(start_of(7, 20, 14), 279 + 14 + 6 + 6), "");
    EXPECT_EQ(check(start_of(1, 3, 1), 279 + 1 + 9), "");
    EXPECT_EQ(check(start_of(8, 0, 0), 279), "");
    EXPECT_EQ(check(start_of(7, 6, 0), 285), "");

    struct Bad {
        std::string start;
        uint64_t size;
        const char* reason;
    };
    std::string wrong_text = start_of(7, 20, 14);
    wrong_text[5] = 'x';
    // Several rows claim the very size their fields add up to, so that the named rule is the one
    // that refuses. A pool of 15 bytes goes with 279 + 15 + 6 + 6 = 306, where just the division
    // by 7 fails. At order 1 each text byte needs a triad, so 402,653,184 bytes need 1,207,959,552
    // bytes of triads. The two rows at 304 and 306 miss the right size by one on either side.
    const Bad bad[] = {
        {start_of(7, 20, 14), 100, "fewer than the 279"},
        {wrong_text, 305, "header text"},
        {start_of(0, 20, 14), 305, "BB_Order 0 is outside 1..8"},
        {start_of(9, 20, 18), 305, "BB_Order 9 is outside 1..8"},
        {start_of(7, 402653185, 7), 305, "exceeds the 384MB limit"},
        {start_of(7, 20, 15), 306, "not a multiple"},
        {start_of(1, 0, 16777217), 279 + 16777217, "more than 24-bit"},
        {start_of(1, 402653184, 7), 279 + 7 + 3ull * 402653184, "exceed the 640MB"},
        {start_of(7, 20, 14), 304, "where its header gives 305"},
        {start_of(7, 20, 14), 306, "where its header gives 305"},
        {start_of(7, 0xFFFFFFFF, 0xFFFFFFF9), 279, "exceeds the 384MB limit"},
    };
    for (const Bad& b : bad) {
        const std::string why = check(b.start, b.size);
        EXPECT_NE(why.find(b.reason), std::string::npos) << "got: " << why;
    }
}

TEST(QvDecode, RebuildsTextsOfEveryOrderAndRejectsIndexesPastThePool)
{
    for (uint32_t order = 1; order <= 8; ++order) {
        // Pool of three blocks, then 5 blocks of text and the rest.
        std::vector<uint8_t> payload;
        for (uint32_t k = 0; k < 3 * order; ++k)
            payload.push_back(static_cast<uint8_t>('a' + k));
        // Not in pool order and with a repeat, so a decoder that merely copied the pool would
        // fail.
        const uint32_t picks[5] = {2, 0, 1, 1, 2};
        std::string expected;
        for (uint32_t p : picks) {
            payload.push_back(static_cast<uint8_t>(p));
            payload.push_back(0);
            payload.push_back(0);
            // The pointer is fetched again for each pick because the pushes above may have moved
            // the vector's storage.
            expected.append(reinterpret_cast<const char*>(payload.data()) + p * order, order);
        }
        const uint32_t literals = order - 1;
        for (uint32_t k = 0; k < literals; ++k) {
            payload.push_back(static_cast<uint8_t>('Z' - k));
            expected.push_back(static_cast<char>('Z' - k));
        }
        const QvFields fields{order, static_cast<uint32_t>(expected.size()), 3 * order};
        ASSERT_EQ(fields.payload_size(), payload.size());
        // The spare bytes are added to both buffers after the size comparison, since they are no
        // part of the payload or the text.
        payload.resize(payload.size() + kWideMoveSlack);
        std::vector<uint8_t> text(expected.size() + kWideMoveSlack);
        uint32_t bad_triad = 0;
        uint32_t bad_index = 0;
        ASSERT_TRUE(decode_payload(payload.data(), fields, text.data(), bad_triad, bad_index));
        EXPECT_EQ(std::string(text.begin(), text.begin() + static_cast<ptrdiff_t>(expected.size())), expected);

        // The pool has blocks 0 to 2, so 3 is the first index past it. Triads are counted from 0
        // as well.
        payload[3 * order + 3 * 3] = 3;  // the fourth triad points past the pool
        EXPECT_FALSE(decode_payload(payload.data(), fields, text.data(), bad_triad, bad_index));
        EXPECT_EQ(bad_triad, 3u);
        EXPECT_EQ(bad_index, 3u);
        // The low byte is still 3, so the three bytes now read as 0x800003. The top bit of the 24
        // must not be lost or taken for a sign.
        payload[3 * order + 3 * 3 + 2] = 0x80;  // and far past it
        EXPECT_FALSE(decode_payload(payload.data(), fields, text.data(), bad_triad, bad_index));
        EXPECT_EQ(bad_index, 0x800003u);
    }
}

namespace {

// The first block of a pool that is not above the one before it, by
// comparing the blocks as byte strings; 0 when there is none.
uint32_t first_out_of_order(const std::string& pool, uint32_t order)
{
    // std::string compares its characters as unsigned bytes, the order the pool must have. Block 0
    // has no predecessor and can't be at fault, which leaves 0 free to mean none.
    for (size_t k = 1; k < pool.size() / order; ++k)
        if (pool.compare(k * order, order, pool, (k - 1) * order, order) <= 0)
            return static_cast<uint32_t>(k);
    return 0;
}

// pool_in_order over a copy with just the 8 readable bytes behind it.
uint32_t pool_check(const std::string& pool, uint32_t order)
{
    std::vector<uint8_t> bytes(pool.begin(), pool.end());
    bytes.resize(bytes.size() + 8);
    const QvFields fields{order, 0, static_cast<uint32_t>(pool.size())};
    uint32_t bad = 0;
    return pool_in_order(bytes.data(), fields, bad) ? 0 : bad;
}

} // namespace

TEST(QvPool, OnlyDistinctBlocksInAscendingByteOrderPass)
{
    for (uint32_t order = 1; order <= 8; ++order) {
        // Blocks whose bytes lie on both sides of 0x80: the order is that of
        // unsigned bytes.
        std::string pool;
        // The blocks differ in their last byte alone, which runs 0x7E, 0x7F, 0x80, 0x81. Signed
        // bytes would put the third below the second.
        for (int k = 0; k < 4; ++k)
            for (uint32_t b = 0; b < order; ++b)
                pool.push_back(static_cast<char>(b + 1 == order ? 0x7E + k : 0x10 * b));
        EXPECT_EQ(pool_check(pool, order), 0u) << order;
        // With no block or a single one there is no pair to compare, so the pool passes.
        EXPECT_EQ(pool_check("", order), 0u);
        EXPECT_EQ(pool_check(pool.substr(0, order), order), 0u);

        std::string same = pool;
        same.replace(2 * order, order, pool, order, order);
        EXPECT_EQ(pool_check(same, order), 2u) << order;
        std::string swapped = pool;
        swapped.replace(0, order, pool, order, order);
        swapped.replace(order, order, pool, 0, order);
        EXPECT_EQ(pool_check(swapped, order), 1u) << order;
        // The fourth block now ends in 0 and drops below the third, so the fault lies at the very
        // end of the pool.
        std::string last_low = pool;
        last_low[last_low.size() - 1] = 0;
        EXPECT_EQ(pool_check(last_low, order), 3u) << order;
    }
}

// Every single bit flip in the pool of a text: refused exactly when the
// pool is no longer strictly ascending, at the first block out of order.
TEST(QvPool, BitFlipsThatBreakTheOrderAreFound)
{
    std::string text;
    // The seed and the steps are fixed, so each run tests the same text. The carriage return and
    // line feed bring in bytes below the space.
    for (uint32_t seed = 1; text.size() < 300; seed = seed * 1103515245 + 12345)
        text.push_back("ab cdefghij\r\n"[(seed >> 16) % 13]);
    const std::string pool = parvell_test::expected_pool(text);
    ASSERT_EQ(pool_check(pool, 7), 0u);
    size_t refused = 0;
    for (size_t bit = 0; bit < 8 * pool.size(); ++bit) {
        std::string flipped = pool;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        const uint32_t bad = pool_check(flipped, 7);
        // Some flips leave the pool strictly ascending. Both functions then give 0, and the flip
        // counts as accepted.
        EXPECT_EQ(bad, first_out_of_order(flipped, 7)) << "bit " << bit;
        refused += bad != 0;
    }
    // Guards the loop above, which would also pass if no flip ever broke the order.
    EXPECT_GT(refused, 0u);
}

TEST(BlockPool, GainOfTheQvLayout)
{
    // Six bytes are all literals and cost as much as they hold, so nothing is gained. The 279
    // bytes before the pool are not counted.
    EXPECT_EQ(qv_gain(6, 0, 7), 0);
    // 700 bytes are 100 triads of 3 bytes, and the one pool block takes 7, which leaves a gain of
    // 393.
    EXPECT_EQ(qv_gain(700, 1, 7), 700 - 300 - 7);
}
