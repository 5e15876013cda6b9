#include <gtest/gtest.h>

#include "format/state_table.h"

using libtesk::BitHistoryTable;

namespace {

// Checks the table that maps a bit history, numbered 0 to 255, to its successors and its counts of
// zeros and ones. Chosen rows and totals fix the numbering, and the static rules for discounting
// and stepping are tested by themselves. The last test ties both together by comparing each
// successor in the table with the result of nextState.
struct Row {
    int state, next0, next1, zeros, ones;
};

TEST(BitHistoryTable, TellingRows)
{
    // States 4 and 5 share the counts (1, 1) and the successors. State 253 returns to itself on a
    // 0 because its 48 zeros cannot grow. State 255 is no history and leads to 0.
    const BitHistoryTable table;
    const Row rows[] = {
        {0, 1, 2, 0, 0},       {1, 3, 5, 1, 0},     {2, 4, 6, 0, 1},     {4, 8, 11, 1, 1},
        {5, 8, 11, 1, 1},      {7, 13, 15, 3, 0},   {31, 43, 33, 6, 0},  {150, 104, 161, 2, 12},
        {253, 253, 77, 48, 1}, {254, 86, 254, 1, 48}, {255, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        EXPECT_EQ(table.next(r.state, 0), r.next0);
        EXPECT_EQ(table.next(r.state, 1), r.next1);
        EXPECT_EQ(table.zeros(r.state), r.zeros);
        EXPECT_EQ(table.ones(r.state), r.ones);
    }
}

TEST(BitHistoryTable, NumbersExactly255StatesOver180Pairs)
{
    int states = 0, pairs = 0, doubled = 0;
    for (int zeros = 0; zeros < 60; ++zeros) {
        for (int ones = 0; ones < 60; ++ones) {
            const int n = BitHistoryTable::stateCount(zeros, ones);
            // A pair has no state, one or two. With 75 pairs doubled, 180 + 75 gives the 255
            // states, numbered 0 to 254.
            states += n;
            pairs += n > 0;
            doubled += n == 2;
        }
    }
    EXPECT_EQ(states, 255);
    EXPECT_EQ(pairs, 180);
    EXPECT_EQ(doubled, 75);
    EXPECT_EQ(BitHistoryTable::stateCount(-1, 0), 0);
}

TEST(BitHistoryTable, DiscountCountsThresholds)
{
    // The result is the number of thresholds 1, 2, 3, 4, 5, 7 and 8 that n has reached, so 6 still
    // gives 5 and nothing exceeds 7.
    const int expected[] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 7, 7};
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(BitHistoryTable::discount(n), expected[n]) << n;
    EXPECT_EQ(BitHistoryTable::discount(48), 7);
}

TEST(BitHistoryTable, NextStateShrinksToAPairThatExists)
{
    struct Case {
        int zeros, ones, bit, zerosAfter, onesAfter;
    };
    const Case cases[] = {
        {20, 0, 0, 20, 0}, // a run is counted up to 20
        {48, 1, 0, 48, 1},
        {6, 0, 1, 5, 1},
        {48, 1, 1, 7, 2}, // the 48 zeros discounted to 7
        {15, 2, 0, 8, 1}, // (16, 2) has no state: scaled by 1/2
        {0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        int zeros = c.zeros, ones = c.ones;
        // Changes both counts in place, so the case itself keeps the originals for the messages.
        // The count of the opposite bit is discounted: (6, 0) with a 1 becomes (5, 1).
        BitHistoryTable::nextState(zeros, ones, c.bit);
        EXPECT_EQ(zeros, c.zerosAfter) << c.zeros << "," << c.ones << " bit " << c.bit;
        EXPECT_EQ(ones, c.onesAfter) << c.zeros << "," << c.ones << " bit " << c.bit;
    }
}

TEST(BitHistoryTable, SuccessorsAgreeWithNextStateAndRecordTheLastBit)
{
    const BitHistoryTable table;
    // Stops before 255, which is not a history.
    for (int s = 0; s < 255; ++s) {
        for (int bit = 0; bit < 2; ++bit) {
            int zeros = table.zeros(s), ones = table.ones(s);
            BitHistoryTable::nextState(zeros, ones, bit);
            const int next = table.next(s, bit);
            EXPECT_EQ(table.zeros(next), zeros) << s << " bit " << bit;
            EXPECT_EQ(table.ones(next), ones) << s << " bit " << bit;
            // Of a two-state pair, a 0 leads to the first, a 1 to the last.
            if (BitHistoryTable::stateCount(zeros, ones) == 2) {
                // The two states of a pair have neighbouring numbers, so the other one is a step
                // up after a 0 and a step down after a 1.
                const int twin = bit == 0 ? next + 1 : next - 1;
                EXPECT_EQ(table.zeros(twin), zeros);
                EXPECT_EQ(table.ones(twin), ones);
            }
        }
    }
    // State 31 is (6, 0); a 1 leads to (5, 1), which has states 32 and 33, and picks the last.
    EXPECT_EQ(table.next(31, 1), 33);
    EXPECT_EQ(table.zeros(32), 5);
    EXPECT_EQ(table.ones(32), 1);
}

} // namespace
