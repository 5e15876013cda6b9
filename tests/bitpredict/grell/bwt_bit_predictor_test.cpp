#include <gtest/gtest.h>

#include "bitpredict/grell/bwt_bit_predictor.h"

using namespace grell;

namespace {

void feedByte(BwtBitPredictor& m, int c)
{
    for (int n = 7; n >= 0; --n) m.update((c >> n) & 1);
}

} // namespace

TEST(BitHistoryMap, StartValuesFromTheStateCounts)
{
    BitHistoryMap map;
    EXPECT_EQ(map.entry(0), 32768);
    EXPECT_EQ(map.entry(4), 32768);
    EXPECT_EQ(map.entry(1), 504);
    EXPECT_EQ(map.entry(2), 129 * 65536 / 130);
}

TEST(BwtBitPredictor, FirstBitTouchesOnlyTheFirstEntries)
{
    BwtBitPredictor m;
    m.update(1);
    EXPECT_EQ(m.state(0), 2);  // entry 0 advanced by the 1 bit
    EXPECT_EQ(m.state(3), 0);  // the next slot is still fresh
    EXPECT_EQ(m.map().entry(0), 32768 + 128);
    // Every refiner trained bins 0 and 1 of context 0 first.
    EXPECT_EQ(m.refiner(0).bin(0), 65566 >> 5);
    EXPECT_EQ(m.refiner(0).bin(1), 32 + ((65566 - 32) >> 5));
    EXPECT_EQ(m.refiner(1).bin(0), 66046 >> 9);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.refiner(i).bin(2), 16 * 3) << i;
    EXPECT_GE(m.pr, 0);
    EXPECT_LE(m.pr, 4095);
}

TEST(BwtBitPredictor, FirstZeroByteCountsAsARepeat)
{
    BwtBitPredictor m;
    feedByte(m, 0);
    EXPECT_EQ(m.runCount(), 1);
    EXPECT_EQ(m.runClass(), 256);

    BwtBitPredictor other;
    feedByte(other, 'a');
    EXPECT_EQ(other.runCount(), 0);
    EXPECT_EQ(other.runClass(), 0);
}

TEST(BwtBitPredictor, RunClassSteps)
{
    BwtBitPredictor m;
    const int expectedClass[] = {0, 256, 512, 512, 768, 768, 768};
    for (int k = 0; k < 7; ++k) {
        feedByte(m, 'a');
        EXPECT_EQ(m.runCount(), k) << k;
        EXPECT_EQ(m.runClass(), expectedClass[k]) << k;
    }
    feedByte(m, 'b');
    EXPECT_EQ(m.runCount(), 0);
    EXPECT_EQ(m.runClass(), 0);
}

TEST(BwtBitPredictor, RunCountStopsAt65535)
{
    BwtBitPredictor m;
    for (int k = 0; k < 65540; ++k) feedByte(m, 7);
    EXPECT_EQ(m.runCount(), 65535);
    EXPECT_EQ(m.runClass(), 768);
    EXPECT_EQ(m.lastBytes(), 0x07070707u);
}

TEST(Refiner33, BinsSettleAtTheSixteenBitEnds)
{
    for (int rate : {5, 7, 8, 9}) {
        Refiner33 up(4, rate), down(4, rate);
        for (int k = 0; k < 20000; ++k) {
            up.refine(4095, 1, 1);
            down.refine(0, 2, 0);
        }
        EXPECT_EQ(up.bin(33 + 31), 65535) << rate;
        EXPECT_EQ(up.bin(33 + 32), 65535) << rate;
        EXPECT_EQ(down.bin(66 + 0), 0) << rate;
        EXPECT_EQ(down.bin(66 + 1), 0) << rate;
        EXPECT_EQ(up.refine(4095, 1, 1), 4095) << rate;
    }
}

TEST(Refiner33, StartsNearTheIdentity)
{
    Refiner33 r(1, 7);
    EXPECT_EQ(r.bin(0), 0);
    EXPECT_EQ(r.bin(16), 16 * 2047);
    EXPECT_EQ(r.bin(32), 65520);
    for (int p : {1, 100, 2047, 3000, 4094}) EXPECT_NEAR(r.refine(p, 0, 0), p, 40) << p;
}
