// Level 1: matches found through one slot per 3-byte hash and written as
// slot references.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fastarc/codec/codec_fixtures.h"

using namespace fvxtest;

namespace {

uint32_t slotOf(const uint8_t* p) {
    uint32_t x = p[0] | p[1] << 8 | p[2] << 16; // the 4th byte never reaches the hash
    return (x ^ (x >> 12)) & 0xFFF;
}

TEST(FalvexLevel1, RunFromPositionZeroIsCopiedFromThreeBack) {
    // Positions 0-3 are literals; position 4 matches its slot 1 back (a run),
    // token 0x7776 = length 8, slot 0x777; the decoder's slot holds position
    // 1 there and copies from 3 back. Then 4 tail literals.
    Bytes input(16, 'a');
    Bytes chunk = compress(1, input);
    EXPECT_EQ(hexOf(chunk), "45 11 10 10 00 00 80 61 61 61 61 76 77 61 61 61 61");
    EXPECT_EQ(decompress(1, chunk, 16).bytes, input);
}

TEST(FalvexLevel1, MatchWhoseFourthByteDiffersIsTheTwoByteLengthThreeToken) {
    Bytes input = bytesOf("abc1abc2" "0123456789");
    Bytes chunk = compress(1, input);
    EXPECT_EQ(hexOf(chunk), "45 18 12 10 00 00 80 61 62 63 31 71 45 32 30 31 32 33 34 35 36 37 38 39");
    EXPECT_EQ(decompress(1, chunk, input.size()).bytes, input);
}

TEST(FalvexLevel1, SeventeenBytesTakeTheShortFormEighteenTheLong) {
    struct Case {
        size_t length;
        size_t encoded;
    } cases[] = {{3, 2}, {16, 2}, {17, 2}, {18, 3}, {19, 3}, {200, 3}};
    for (const Case& c : cases) {
        Bytes phrase = distinctTriples(c.length, 5);
        Bytes input = phrase;
        input.push_back('#'); // ends the repeat at exactly c.length
        input.insert(input.end(), phrase.begin(), phrase.end());
        Bytes tail = distinctTriples(20, 77);
        input.insert(input.end(), tail.begin(), tail.end());
        Bytes chunk = compress(1, input);
        std::vector<Token> tokens = tokensOf(1, chunk);
        const Token* t = tokenAt(tokens, c.length + 1);
        ASSERT_NE(t, nullptr) << c.length;
        ASSERT_TRUE(t->match) << c.length;
        EXPECT_EQ(t->length, c.length);
        EXPECT_EQ(t->encoded, c.encoded) << c.length;
        EXPECT_EQ((t->value >> 4) & 0xFFF, slotOf(phrase.data()));
        if (c.encoded == 3) {
            EXPECT_EQ(t->value & 15, 0u);
        }
        EXPECT_EQ(decompress(1, chunk, input.size()).bytes, input);
    }
}

TEST(FalvexLevel1, NoMatchIsLongerThan255Bytes) {
    Bytes phrase = distinctTriples(1000, 9);
    Bytes input = phrase;
    input.insert(input.end(), phrase.begin(), phrase.end());
    Bytes chunk = compress(1, input);
    std::vector<Token> tokens = tokensOf(1, chunk);
    size_t longest = 0;
    for (const Token& t : tokens) longest = std::max(longest, t.length);
    EXPECT_EQ(longest, 255u);
    EXPECT_EQ(decompress(1, chunk, input.size()).bytes, input);
}

TEST(FalvexLevel1, CollidingStringsEvictEachOtherAndNeverMatch) {
    // Find two 3-byte strings with one slot; the cached bytes keep the second
    // from matching the first, and it evicts the first from the slot.
    Bytes a = bytesOf("QRS!");
    Bytes b = bytesOf("QRS!");
    bool found = false;
    for (int c1 = 0; c1 < 256 && !found; ++c1)
        for (int c2 = 0; c2 < 256 && !found; ++c2) {
            b = {uint8_t(c1), uint8_t(c2), 'S', '!'};
            found = (b[0] != a[0] || b[1] != a[1]) && slotOf(b.data()) == slotOf(a.data());
        }
    ASSERT_TRUE(found);
    Bytes input;
    auto add = [&](const Bytes& piece) { input.insert(input.end(), piece.begin(), piece.begin() + 3); };
    Bytes f1 = distinctTriples(40, 31), f2 = distinctTriples(40, 32), f3 = distinctTriples(40, 33);
    add(a);
    input.insert(input.end(), f1.begin(), f1.end());
    const size_t second = input.size();
    add(b);
    input.insert(input.end(), f2.begin(), f2.end());
    const size_t third = input.size();
    add(a);
    input.insert(input.end(), f3.begin(), f3.end());
    Bytes chunk = compress(1, input);
    std::vector<Token> tokens = tokensOf(1, chunk);
    EXPECT_FALSE(tokenAt(tokens, second)->match);
    EXPECT_FALSE(tokenAt(tokens, third)->match);
    EXPECT_EQ(matchCount(tokens), 0u);
    EXPECT_EQ(decompress(1, chunk, input.size()).bytes, input);
}

} // namespace
