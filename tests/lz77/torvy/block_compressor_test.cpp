/*
 * Checks which tokens torvy's compressor chooses for small inputs built so that the expected
 * choice is known in advance. Each test compresses a string and looks either at the raw bytes or
 * at the tokens that parse reads back, with matches_of leaving out the literal runs. The fixture
 * fills the code tables before each test.
 */
#include "tests/lz77/torvy/torvy_test_util.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

using namespace torvy;
using namespace torvy_test;

namespace {

class BlockCompressor : public ::testing::Test {
protected:
    void SetUp() override { init_code_tables(); }
};

std::string distinct_bytes(size_t n)
{
    // The step of 7 is odd, so the first 256 values all differ and inputs up to that size hold no
    // repeat to match.
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(i * 7 + 1));
    return s;
}

// Random filler with the same `run` planted at 0 and at `distance`.
std::string repeat_at(size_t distance, const std::string& run, uint32_t seed)
{
    // The 8 extra bytes keep the second copy away from the block end, so the end of the input does
    // not limit the match.
    std::string s = suite::pseudoRandomBytes(distance + run.size() + 8, seed);
    s.replace(0, run.size(), run);
    s.replace(distance, run.size(), run);
    return s;
}

std::vector<Token> matches_of(const std::vector<uint8_t>& tokens)
{
    std::vector<Token> out;
    for (const Token& t : parse(tokens))
        if (t.match)
            out.push_back(t);
    return out;
}

} // namespace

TEST_F(BlockCompressor, OneByteIsARunOfOne)
{
    // A literal run is a control byte of count - 1 followed by the bytes, so a single byte costs
    // two.
    EXPECT_EQ(compress("\xAB"), (std::vector<uint8_t>{0x00, 0xAB}));
    EXPECT_TRUE(compress("").empty());
}

TEST_F(BlockCompressor, LiteralRunsHoldAtMost32Bytes)
{
    const std::string in = distinct_bytes(40);
    const std::vector<uint8_t> out = compress(in);
    ASSERT_EQ(out.size(), 42u);
    EXPECT_EQ(out[0], 31);
    EXPECT_EQ(std::string(out.begin() + 1, out.begin() + 33), in.substr(0, 32));
    EXPECT_EQ(out[33], 7);
    EXPECT_EQ(std::string(out.begin() + 34, out.end()), in.substr(32));
}

TEST_F(BlockCompressor, WindowReaches4094ButNot4095)
{
    const std::string run = "0123456789abcdef";
    const std::vector<Token> near = matches_of(compress(repeat_at(4094, run, 1)));
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near[0].distance, 4094);
    EXPECT_EQ(near[0].length, 15);  // 16 has no code at nibble 15
    EXPECT_TRUE(matches_of(compress(repeat_at(4095, run, 1))).empty());
}

TEST_F(BlockCompressor, MatchStopsAt32AndTheRestFollows)
{
    // 40 bytes, then the same 40 again: distance 40, capped at 32 per token.
    const std::string head = distinct_bytes(40);
    // The distinct head cannot match itself and becomes two literal runs, 32 + 8. The second copy
    // splits the same way into two matches.
    const std::vector<Token> tokens = parse(compress(head + head));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_FALSE(tokens[0].match);
    EXPECT_FALSE(tokens[1].match);
    EXPECT_EQ(tokens[2].length, 32);
    EXPECT_EQ(tokens[2].distance, 40);
    EXPECT_EQ(tokens[3].length, 8);
    EXPECT_EQ(tokens[3].distance, 40);
}

TEST_F(BlockCompressor, UnrepresentableLengthIsShortenedNotDropped)
{
    // Distance 300 has nibble 300 >> 8 = 1, whose lengths include 21 and 23 but not 22.
    const std::string run = suite::pseudoRandomBytes(22, 9);
    const std::vector<Token> m = matches_of(compress(repeat_at(300, run, 3)));
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].distance, 300);
    EXPECT_EQ(m[0].length, 21);
}

TEST_F(BlockCompressor, LevelCountsOnlyCandidatesWithFourEqualBytes)
{
    // At offset 29 the nearest earlier "WXYZ" (offset 22) gives 5 equal
    // bytes, an older one (offset 0) gives 20.
    const std::string longer = "WXYZ" + suite::pseudoRandomBytes(16, 5);
    // Offsets: 20 bytes at 0, "::" at 20, the 5-byte decoy at 22, "--" at 27, the full copy at 29.
    // The decoy itself matches offset 0, so the match under test is the second one.
    const std::string in = longer + "::" + "WXYZ" + longer.substr(4, 1) + "--" + longer + "!";
    ASSERT_EQ(in.find(longer, 1), 29u);
    const auto second_match = [&](int level) {
        const std::vector<Token> m = matches_of(compress(in, level));
        // With too few matches a zero token is returned, so the expectations below fail instead of
        // indexing past the end.
        return m.size() < 2 ? Token{true, 0, 0} : m[1];
    };
    const Token at0 = second_match(0);
    EXPECT_EQ(at0.length, 5);
    EXPECT_EQ(at0.distance, 7);
    const Token at1 = second_match(1);
    EXPECT_EQ(at1.length, 20);
    EXPECT_EQ(at1.distance, 29);
}

TEST_F(BlockCompressor, MatchesNeverPassTheBlockEnd)
{
    // 3 bytes left after a long repeat: too short for a match.
    const std::string in = std::string(100, 'a');
    const std::vector<Token> tokens = parse(compress(in));
    size_t covered = 0;
    for (const Token& t : tokens)
        covered += static_cast<size_t>(t.length);
    // Literal and match lengths both count output bytes, so their sum would exceed 100 if a match
    // ran past the end.
    EXPECT_EQ(covered, in.size());
}
