// Level 3: sixteen candidates per row, matches written with their distance
// in one of five forms.

#include <gtest/gtest.h>

#include "tests/fastarc/codec/codec_fixtures.h"

using namespace fvxtest;

namespace {

// A phrase, a run of zeros up to the given distance, then the phrase's
// first length bytes again: one repeat at exactly that distance. The run
// enters its positions into a single row, so the phrase's row keeps its one
// entry however far back it lies.
Bytes repeatAt(size_t distance, size_t length) {
    Bytes phrase = distinctTriples(length + 1, 13);
    Bytes input = phrase;
    input.resize(distance, 0);
    input.insert(input.end(), phrase.begin(), phrase.begin() + length);
    input.push_back(static_cast<uint8_t>(phrase[length] ^ 0x80));
    Bytes more = distinctTriples(40, 99);
    input.insert(input.end(), more.begin(), more.end());
    padWithRun(input);
    return input;
}

TEST(FalvexLevel3, GoldenChunks) {
    expectGoldenChunks(3, {
        // distance 4, length 3: form 1, one byte 0x10
        {"three-byte match", bytesOf("abc1abc2" "0123456789"),
         "4d 17 12 10 00 00 80 61 62 63 31 10 32 30 31 32 33 34 35 36 37 38 39"},
        // distance 3, length 9: form 3, 0x00DA
        {"run", Bytes(16, 'a'), "4d 10 10 08 00 00 80 61 61 61 da 00 61 61 61 61"},
    });
}

TEST(FalvexLevel3, DistanceAndLengthChooseTheForm) {
    struct Case {
        size_t distance, length;
        int form;
        size_t encoded;
    } cases[] = {
        {63, 3, 1, 1},    {64, 3, 2, 2},     {16383, 3, 2, 2},   {16384, 3, 4, 3},
        {1023, 4, 3, 2},  {1024, 4, 4, 3},   {1023, 18, 3, 2},   {100, 19, 4, 3},
        {5000, 33, 4, 3}, {40, 34, 5, 4},    {131070, 34, 5, 4}, {300, 255, 5, 4},
        {131070, 3, 4, 3},
    };
    for (const Case& c : cases) {
        Bytes input = repeatAt(c.distance, c.length);
        Bytes chunk = compress(3, input);
        std::vector<Token> tokens = tokensOf(3, chunk);
        const Token* t = tokenAt(tokens, c.distance);
        ASSERT_TRUE(t && t->match) << c.distance << "/" << c.length;
        EXPECT_EQ(t->length, c.length) << c.distance << "/" << c.length;
        EXPECT_EQ(t->distance, c.distance);
        EXPECT_EQ(t->form, c.form) << c.distance << "/" << c.length;
        EXPECT_EQ(t->encoded, c.encoded);
        EXPECT_EQ(decompress(3, chunk, input.size()).bytes, input);
    }
}

TEST(FalvexLevel3, RepeatsReachBack131070BytesButNot131071) {
    for (size_t distance : {131070u, 131071u}) {
        Bytes input = repeatAt(distance, 20);
        Bytes chunk = compress(3, input);
        std::vector<Token> tokens = tokensOf(3, chunk);
        const Token* t = tokenAt(tokens, distance);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->match, distance == 131070) << distance;
        EXPECT_EQ(decompress(3, chunk, input.size()).bytes, input);
    }
}

TEST(FalvexLevel3, OfTwoEqualCandidatesTheNearerIsNamed) {
    const EqualCandidates e = equalCandidates();
    const Bytes& input = e.input;
    const size_t second = e.second, third = e.third;
    Bytes chunk = compress(3, input);
    std::vector<Token> tokens = tokensOf(3, chunk);
    const Token* t = tokenAt(tokens, third);
    ASSERT_TRUE(t && t->match);
    EXPECT_EQ(t->length, 4u);
    EXPECT_EQ(t->distance, third - second);
    EXPECT_EQ(decompress(3, chunk, input.size()).bytes, input);
}

TEST(FalvexLevel3, RepeatStartingInsideAMatchIsFoundThere) {
    // X, filler, X again (one match), filler, then X's middle: its nearest
    // source lies inside the second X, which only entering the positions
    // inside a match can offer.
    Bytes x = distinctTriples(40, 51);
    Bytes f = distinctTriples(90, 52);
    Bytes input = x;
    input.insert(input.end(), f.begin(), f.begin() + 30);
    const size_t second = input.size();
    input.insert(input.end(), x.begin(), x.end());
    input.insert(input.end(), f.begin() + 30, f.begin() + 60);
    const size_t probe = input.size();
    input.insert(input.end(), x.begin() + 20, x.begin() + 30);
    input.insert(input.end(), f.begin() + 60, f.end());
    Bytes chunk = compress(3, input);
    std::vector<Token> tokens = tokensOf(3, chunk);
    const Token* m = tokenAt(tokens, second);
    ASSERT_TRUE(m && m->match);
    ASSERT_EQ(m->length, 40u);
    const Token* t = tokenAt(tokens, probe);
    ASSERT_TRUE(t && t->match);
    EXPECT_EQ(t->length, 10u);
    EXPECT_EQ(t->distance, probe - (second + 20));
    EXPECT_EQ(decompress(3, chunk, input.size()).bytes, input);
}

} // namespace
