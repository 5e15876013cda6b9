/*
 * Compares the generated code tables with a written-out list of the lengths each distance nibble
 * can carry. code_for turns a length and distance into a code byte and code_info_table turns that
 * byte back into a length and nibble, so most checks go through both. The last test feeds other
 * rules to the builder and expects each to be refused.
 */
#include "lz77/torvy/code_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace torvy;

namespace {

// Lengths each distance nibble can carry, as the format defines them.
const char* const kRepresentable[kNibbles] = {
    "4-32",
    "4-21 23-26 28 29 31",
    "4-18 20 21 23 25 27 29 32",
    "4-13 15 16 18 19 21 24 26 29",
    "4-13 15 16 18 21 24 27 31",
    "4-12 14 16 18 21 25 29",
    "4-10 12 14 16 19 23 27",
    "4-10 12 15 18 21 26",
    "4-7 9 10 12 15 18 23 29",
    "4-8 10 12 15 18 24 31",
    "4-7 9 11 14 18 23 31",
    "4-6 8 10 12 16 21 29",
    "4-8 11 14 19 26",
    "4-7 9 12 16 23",
    "4-7 10 13 18 27",
    "4-6 8 10 15 21",
};

std::set<int> lengths_of(const char* spec)
{
    // "4-6 8" gives 4, 5, 6 and 8. A word without a dash makes find return npos, so substr takes
    // the whole word and the range is that one value.
    std::set<int> out;
    std::istringstream words(spec);
    std::string w;
    while (words >> w) {
        const size_t dash = w.find('-');
        const int lo = std::stoi(w.substr(0, dash));
        const int hi = dash == std::string::npos ? lo : std::stoi(w.substr(dash + 1));
        for (int v = lo; v <= hi; ++v)
            out.insert(v);
    }
    return out;
}

class CodeTables : public ::testing::Test {
protected:
    void SetUp() override { init_code_tables(); }
};

} // namespace

TEST_F(CodeTables, EachNibbleCarriesExactlyTheFormatsLengths)
{
    int codes = 0;
    for (int h = 0; h < kNibbles; ++h) {
        std::set<int> built;
        for (int length = kMinMatch; length <= kMaxMatch; ++length) {
            // The nibble is the distance shifted right by 8, so h << 8 stands for the whole row. A
            // length the row lacks comes back shorter, and only lengths that come back unchanged
            // count as built.
            const CodeInfo info = code_info_table[code_for(length, h << 8)];
            EXPECT_EQ(info.nibble, h);
            EXPECT_LE(info.length, length);
            if (info.length == length)
                built.insert(length);
        }
        EXPECT_EQ(built, lengths_of(kRepresentable[h])) << "nibble " << h;
        codes += static_cast<int>(built.size());
    }
    // The rows hold 224 lengths in total, from 29 at nibble 0 down to 7 at nibble 15, which fills
    // the bytes 32 to 255.
    EXPECT_EQ(codes, kCodeCount);
}

TEST_F(CodeTables, CodesAreNumberedRowByRow)
{
    for (int h = 0; h < kNibbles; ++h) {
        // All nibbles carry length 4, so the first sixteen codes, 32 to 47, are that length in
        // nibble order.
        EXPECT_EQ(code_for(4, h << 8), kFirstMatchCode + h);
        EXPECT_EQ(code_info_table[kFirstMatchCode + h].length, 4);
        EXPECT_EQ(code_info_table[kFirstMatchCode + h].nibble, h);
    }
    // Only nibbles 0 and 2 carry length 32, so the last code belongs to nibble 2.
    EXPECT_EQ(code_info_table[255].length, 32);
    EXPECT_EQ(code_info_table[255].nibble, 2);
    // Every code byte 32..255 is used exactly once.
    std::set<std::pair<int, int>> pairs;
    // The set drops duplicates, so its size reaches the code count only if no two codes share a
    // length and nibble.
    for (int c = kFirstMatchCode; c < 256; ++c)
        pairs.insert({code_info_table[c].length, code_info_table[c].nibble});
    EXPECT_EQ(pairs.size(), static_cast<size_t>(kCodeCount));
}

TEST_F(CodeTables, UnrepresentableLengthFallsToTheNextShorter)
{
    // 22 does not exist at distances 256..511: it is coded as 21.
    for (int distance : {256, 300, 511}) {
        const uint8_t code = code_for(22, distance);
        EXPECT_EQ(code, code_for(21, distance));
        EXPECT_EQ(code_info_table[code].length, 21);
        EXPECT_EQ(code_info_table[code].nibble, 1);
    }
    // The fall can span many steps: 21 is the longest length at nibble 15.
    EXPECT_EQ(code_info_table[code_for(31, 15 << 8)].length, 21);
}

TEST(CodeTableRule, AnotherRuleFailsWithInitError)
{
    // This test does not use the fixture, so it has to fill the tables itself before sampling a
    // code.
    init_code_tables();
    const uint8_t before = code_for(32, 0);
    struct Rule {
        uint32_t multiplier;
        uint32_t bound;
    };
    for (Rule r : {Rule{67000, 0x1D0000}, Rule{68500, 0x1D0000}, Rule{67537, 0x1C0000},
                   Rule{65536, 0x1D0000}}) {
        try {
            // ADD_FAILURE records the failure without throwing, so an accepted rule does not end
            // up in the catch block.
            build_code_tables(r.multiplier, r.bound);
            ADD_FAILURE() << "rule " << r.multiplier << "/" << r.bound << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "init error");
        }
    }
    // A rejected rule leaves the working tables alone.
    EXPECT_EQ(code_for(32, 0), before);
}
