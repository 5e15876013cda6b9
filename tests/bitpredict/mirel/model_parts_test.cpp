/*
 * Checks the pieces of a bit predictor one at a time, mostly against exact integers: adaptive
 * probability entries, 16-byte hash rows, mixer weight sets, a 24-point refiner and a match
 * finder. Predictions are on a 12-bit scale, where 2047 or 2048 stands for one half. The early
 * tests work on bare entries or small buffers, while the match tests feed bytes through a rig that
 * trains the mixer before each step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bitpredict/mirel/adaptive_state_map.h"
#include "bitpredict/mirel/match_predictor.h"
#include "bitpredict/mirel/nibble_hash_table.h"
#include "bitpredict/mirel/refiner24.h"
#include "bitpredict/mirel/weight_mixer.h"

using namespace mirel;

TEST(AdaptiveStateMap, ReciprocalsAndFreshEntries)
{
    // The pinned values equal 16384 / (2n + 3) rounded down: 16384 / 3 gives 5461 and 16384 / 2049
    // gives 7, so steps shrink as the count n grows.
    EXPECT_EQ(reciprocal_table[0], 5461);
    EXPECT_EQ(reciprocal_table[1], 3276);
    EXPECT_EQ(reciprocal_table[2], 2340);
    EXPECT_EQ(reciprocal_table[1023], 7);
    AdaptiveStateMap map(4);
    EXPECT_EQ(map.entry(3), 1u << 31);
    EXPECT_EQ(map.use(3), 2048);
}

TEST(AdaptiveStateMap, TrainingMovesTwoThirdsThenSlower)
{
    // From one half toward 1: the product passes 2^31 and must wrap back.
    uint32_t e = 1u << 31;
    // An entry keeps a 22-bit probability above a 10-bit count. The gap of 2097152 moves it by
    // 262144 * 5461 >> 10 = 1398016, two thirds of the way, to 3495168.
    trainEntry(e, 1, 1023);
    EXPECT_EQ(e & 1023, 1u);
    EXPECT_EQ(e >> 10, 2097152u + (uint32_t((2097152 >> 3) * 5461) >> 10));

    uint32_t low = 0; // probability 0, count 0
    trainEntry(low, 1, 1023);
    // 524288 * 5461 is 2863136768, too large for a signed 32-bit integer, so the expected value is
    // worked out in 64 bits.
    EXPECT_EQ(low >> 10, uint32_t((int64_t(4194304 >> 3) * 5461) >> 10));
    EXPECT_EQ(low & 1023, 1u);

    uint32_t high = 0xfffffc00u; // near certainty of a 1
    trainEntry(high, 0, 1023);
    EXPECT_LT(high >> 10, 4194303u / 2);
}

TEST(AdaptiveStateMap, CountStopsAtItsLimitAndStillAdapts)
{
    uint32_t e = 1u << 31;
    for (int k = 0; k < 3000; ++k) trainEntry(e, k % 2, 1023);
    // 1023 is the most the ten count bits can hold; one more would carry into the probability.
    EXPECT_EQ(e & 1023, 1023u);
    const uint32_t before = e >> 10;
    trainEntry(e, 1, 1023);
    EXPECT_EQ(e & 1023, 1023u);
    // The factor at the limit is still 7, so a gap near 2097152 moves the entry by about 1792.
    EXPECT_GT(e >> 10, before);

    uint32_t r = 1u << 31;
    for (int k = 0; k < 600; ++k) trainEntry(r, 1, 255);
    EXPECT_EQ(r & 1023, 255u);
    EXPECT_GT(r >> 10, 4190000u);
}

TEST(NibbleHashTable, FindsWhatItClaimed)
{
    alignas(64) static uint8_t memory[1 << 12] = {};
    NibbleHashTable table(memory, sizeof memory);
    uint8_t* a = table.get(12345);
    a[5] = 77;
    EXPECT_EQ(table.get(12345), a);
    EXPECT_EQ(a[5], 77);
    // Byte 0 of a row holds the top byte of the hash as its check, by which a later lookup
    // recognises the row.
    EXPECT_EQ(a[0], uint8_t(NibbleHashTable::hashOf(12345) >> 24));
    EXPECT_EQ((a - memory) % 16, 0);
}

TEST(NibbleHashTable, FourthSlotCanBeTakenAndThenMissedAgain)
{
    // One 64-byte stretch: every context lands in it.
    alignas(64) static uint8_t memory[64];
    std::fill(memory, memory + 64, 0);
    NibbleHashTable table(memory, sizeof memory);
    const uint32_t i = 99;
    const uint32_t h = NibbleHashTable::hashOf(i);
    // s is the offset of one of the four 16-byte rows; XOR with 16, 32 and 48 reaches the other
    // three.
    const uint32_t s = (h * 16) & 48;
    const uint8_t check = uint8_t(h >> 24);
    // Other contexts in all four slots; s is cheaper than s^16 and s^32
    // but dearer than s^48.
    const uint8_t priority[4] = {3, 5, 5, 1};
    const uint32_t slot[4] = {s, s ^ 16, s ^ 32, s ^ 48};
    for (int k = 0; k < 4; ++k) {
        // Adding 1 to 4 modulo 256 never gives the check itself, so no row matches by accident.
        memory[slot[k]] = uint8_t(check + 1 + k);
        memory[slot[k] + 1] = priority[k];
    }
    uint8_t* got = table.get(i);
    EXPECT_EQ(got, memory + (s ^ 48));
    EXPECT_EQ(got[1], 0);
    got[2] = 4;
    // The lookup does not try s^48, so the context is lost and claimed again.
    uint8_t* again = table.get(i);
    EXPECT_EQ(again, memory + (s ^ 48));
    EXPECT_EQ(again[2], 0);
}

TEST(NibbleHashTable, ReplacesTheCheaperOfTheFirstSlots)
{
    alignas(64) static uint8_t memory[64];
    std::fill(memory, memory + 64, 0);
    NibbleHashTable table(memory, sizeof memory);
    const uint32_t h = NibbleHashTable::hashOf(7);
    const uint32_t s = (h * 16) & 48;
    for (uint32_t k = 0; k < 4; ++k) memory[k * 16] = uint8_t((h >> 24) + 1 + k);
    memory[s + 1] = 9;
    memory[(s ^ 16) + 1] = 2;
    memory[(s ^ 32) + 1] = 9;
    memory[(s ^ 48) + 1] = 9;
    EXPECT_EQ(table.get(7), memory + (s ^ 16));
}

TEST(WeightMixer, ZeroWeightsGiveOneHalfAndZeroInputsLearnNothing)
{
    WeightMixer m;
    for (int i = 0; i < 7; ++i) m.add(0);
    EXPECT_EQ(m.output(), 2047);
    // The error is not zero here; the weights stay at 0 because each change is scaled by its
    // input. Training also empties the inputs for the next round.
    m.train(1);
    EXPECT_EQ(m.inputCount(), 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(m.weight(0, i), 0);

    for (int i = 0; i < 7; ++i) m.add(1000);
    m.select(13);
    EXPECT_EQ(m.output(), 2047);
    m.train(1);
    // 1000 * 2049 * 7 is 14343000; with the rounding half added, >> 16 gives 219.
    EXPECT_EQ(m.weight(13, 0), (1000 * ((4096 - 2047) * 7) + 32768) >> 16);
    EXPECT_EQ(m.weight(0, 0), 0);
}

TEST(Refiner24, StartPointsAndNearIdentity)
{
    Refiner24 r(2);
    EXPECT_EQ(r.entry(0) & 1023, 6u);
    // The uneven ends fit (2j + 1) * 4096 / 48 - 2048 in integer division: -1963 for j = 0 and
    // 1962 for j = 23.
    EXPECT_EQ(r.entry(0) >> 20, uint32_t(bitpredict::logistic(-1963)));
    EXPECT_EQ(r.entry(23) >> 20, uint32_t(bitpredict::logistic(1962)));
    EXPECT_EQ(r.entry(24 + 5), r.entry(5));
    for (int p : {1, 200, 2047, 3500, 4094}) EXPECT_NEAR(r.refine(p, 1, 0), p, 60) << p;
}

TEST(Refiner24, SecondStageContextStaysInRange)
{
    // c1 << 6 reaches at most 255 * 64 = 16320 and c0 fills bits 0 to 7, so the XOR fits in 14
    // bits.
    for (uint32_t c0 = 1; c0 < 256; ++c0)
        for (uint32_t c1 = 0; c1 < 256; ++c1) ASSERT_LT(c0 ^ (c1 << 6), 16384u);
}

namespace {

// The buffers must be declared before match, whose initializer takes their addresses.
struct MatchRig {
    static constexpr uint32_t kMem = 1 << 20;
    std::vector<uint8_t> history = std::vector<uint8_t>(kMem / 2);
    std::vector<int32_t> index = std::vector<int32_t>(kMem / 8);
    MatchPredictor match{kMem, history.data(), index.data()};
    WeightMixer mixer;
    int32_t bit(int y)
    {
        mixer.train(y);
        return match.step(y, mixer);
    }
    int32_t byte(int c)
    {
        int32_t len = 0;
        // Bits go in from the highest down; the length returned is the one after the last bit, at
        // the byte boundary.
        for (int n = 7; n >= 0; --n) len = bit((c >> n) & 1);
        return len;
    }
};

} // namespace

TEST(MatchPredictor, LengthStopsAt62InTheLastClass)
{
    MatchRig rig;
    std::string unit;
    uint32_t seed = 3;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        unit += char(seed >> 24);
    }
    int32_t longest = 0;
    for (int round = 0; round < 3; ++round)
        for (unsigned char c : unit) longest = std::max(longest, rig.byte(c));
    EXPECT_EQ(longest, 62);
    EXPECT_EQ(rig.match.length(), 62);
    const size_t cls = rig.match.map().lastIndex() >> 8;
    EXPECT_TRUE(cls == 54 || cls == 55) << cls;
}

TEST(MatchPredictor, MispredictedBitLosesTheMatchUntilTheNextByte)
{
    MatchRig rig;
    const std::string unit = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int round = 0; round < 2; ++round)
        for (unsigned char c : unit) rig.byte(c);
    ASSERT_GT(rig.match.length(), 10);
    // 'a' is expected next; '!' differs in its second bit.
    EXPECT_GT(rig.bit(0), 0);
    EXPECT_EQ(rig.bit(0), 0);
    for (int n = 5; n >= 1; --n) EXPECT_EQ(rig.bit(('!' >> n) & 1), 0);
    rig.bit('!' & 1);
    // At the boundary a new match is looked up; the context "...9!" is new.
    EXPECT_EQ(rig.match.length(), 0);
    // Six bytes seen before are enough to find a match again, although '!' now stands before them
    // instead of '9'.
    for (unsigned char c : std::string("abcdef")) rig.byte(c);
    EXPECT_GT(rig.match.length(), 0);
}

TEST(MatchPredictor, IndexEntryEqualToTheWritePositionIsNoMatch)
{
    // Fill the whole ring so the write position wraps to 0 just as a byte
    // with a never-seen context completes: its index entries still hold 0,
    // the write position itself, which must not count as a match.
    MatchRig rig;
    // These 524287 bytes leave one free place in the ring; the 'b' below takes it and wraps the
    // position to 0.
    for (uint32_t k = 0; k + 1 < MatchRig::kMem / 2; ++k) rig.byte('a');
    EXPECT_EQ(rig.match.length(), 62);
    rig.byte('b');
    EXPECT_EQ(rig.match.position(), 0u);
    EXPECT_EQ(rig.match.matchPosition(), 0u);
    EXPECT_EQ(rig.match.length(), 0);
}
