// Level 2: four candidates per bucket, matches written as bucket and entry.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fastarc/codec/codec_fixtures.h"

using namespace fvxtest;

namespace {

uint32_t bucketOf(const uint8_t* p) {
    uint32_t x = p[0] | p[1] << 8 | p[2] << 16; // the 4th byte never reaches the hash
    return ((x >> 9) ^ (x >> 13) ^ x) & 0x7FF;
}

TEST(FalvexLevel2, GoldenChunks) {
    expectGoldenChunks(2, {
        // bucket 0xCB, entry 0, length 3: 0x1964
        {"three-byte match", bytesOf("abc1abc2" "0123456789"),
         "49 18 12 10 00 00 80 61 62 63 31 64 19 32 30 31 32 33 34 35 36 37 38 39"},
        // entries 1 and 2 lie 1 and 2 back; entry 0, 3 back, gives 9 bytes:
        // bucket 0x2DA, length 9, entry 0 = 0x5B5C
        {"run", Bytes(16, 'a'), "49 10 10 08 00 00 80 61 61 61 5c 5b 61 61 61 61"},
    });
}

TEST(FalvexLevel2, NineBytesTakeTheShortFormTenTheLong) {
    for (size_t length : {3u, 9u, 10u, 255u}) {
        Bytes phrase = distinctTriples(length, 5);
        Bytes input = phrase;
        input.push_back('#');
        input.insert(input.end(), phrase.begin(), phrase.end());
        Bytes tail = distinctTriples(20, 77);
        input.insert(input.end(), tail.begin(), tail.end());
        Bytes chunk = compress(2, input);
        std::vector<Token> tokens = tokensOf(2, chunk);
        const Token* t = tokenAt(tokens, length + 1);
        ASSERT_TRUE(t && t->match) << length;
        EXPECT_EQ(t->length, length);
        EXPECT_EQ(t->encoded, length <= 9 ? 2u : 3u) << length;
        EXPECT_EQ((t->value >> 5) & 0x7FF, bucketOf(phrase.data()));
        EXPECT_EQ(t->value & 3, 0u);
        EXPECT_EQ(decompress(2, chunk, input.size()).bytes, input);
    }
}

TEST(FalvexLevel2, OfTwoEqualCandidatesTheLowerEntryIsNamed) {
    // "wxyzQ" then "wxyzR" (a match of 4, entered as entry 1), then "wxyzS":
    // both candidates give 4 bytes; entry 0 is named.
    const EqualCandidates e = equalCandidates();
    const Bytes& input = e.input;
    const size_t second = e.second, third = e.third;
    Bytes chunk = compress(2, input);
    std::vector<Token> tokens = tokensOf(2, chunk);
    ASSERT_TRUE(tokenAt(tokens, second)->match);
    const Token* t = tokenAt(tokens, third);
    ASSERT_TRUE(t && t->match);
    EXPECT_EQ(t->length, 4u);
    EXPECT_EQ(t->value & 3, 0u);
    EXPECT_EQ(decompress(2, chunk, input.size()).bytes, input);
}

TEST(FalvexLevel2, BucketEnteredA256thTimeOffersNoCandidate) {
    // In filler without repeated 3-byte strings every position is a literal
    // and is entered. Copy the string at q, the k-th position entered into
    // its bucket, to just behind q: after k = 256 entries the counter reads
    // 0 and the copy stays a literal; after 255 it is a match on entry 2.
    Bytes filler = distinctTriples(1 << 20, 3);
    for (size_t wanted : {255u, 256u}) {
        std::vector<uint16_t> count(2048, 0);
        size_t q = 0;
        for (;; ++q) {
            ASSERT_LT(q + 40, filler.size());
            if (++count[bucketOf(&filler[q])] == wanted) break;
        }
        // Positions q+1..q+3 and the two that straddle the copy must not
        // enter q's bucket in between.
        const uint32_t bucket = bucketOf(&filler[q]);
        size_t gap = 4;
        Bytes input;
        for (;; ++gap) {
            input.assign(filler.begin(), filler.begin() + q + gap);
            input.insert(input.end(), filler.begin() + q, filler.begin() + q + 12);
            input.insert(input.end(), filler.begin() + q + gap + 12, filler.begin() + q + gap + 40);
            padWithRun(input);
            bool clean = true;
            for (size_t p = q + 1; p < q + gap; ++p) clean = clean && bucketOf(&input[p]) != bucket;
            if (clean) break;
        }
        Bytes chunk = compress(2, input);
        std::vector<Token> tokens = tokensOf(2, chunk);
        for (const Token& t : tokens) {
            if (t.position >= q + gap) break;
            ASSERT_FALSE(t.match) << "filler repeats at " << t.position;
        }
        const Token* probe = tokenAt(tokens, q + gap);
        ASSERT_NE(probe, nullptr);
        if (wanted == 256) {
            EXPECT_FALSE(probe->match);
        } else {
            ASSERT_TRUE(probe->match);
            EXPECT_EQ(probe->value & 3, 2u); // the 255th entry went into entry 254 & 3
            EXPECT_EQ(probe->length, std::min<size_t>(gap, 12)); // the copy overlaps its source
        }
        EXPECT_EQ(decompress(2, chunk, input.size()).bytes, input);
    }
}

} // namespace
