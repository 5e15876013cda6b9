#include <gtest/gtest.h>

#include "bitpredict/common/next_state_table.h"
#include "bitpredict/mirel/cm_bit_predictor.h"

using namespace mirel;

namespace {

void feed(CmBitPredictor& m, const std::string& bytes)
{
    for (unsigned char c : bytes)
        for (int n = 7; n >= 0; --n) m.update((c >> n) & 1);
}

} // namespace

TEST(CmBitPredictor, NothingIsAllocatedBeforeTheFirstBit)
{
    CmBitPredictor m(1u << 29);
    EXPECT_EQ(m.tables(), nullptr);
    EXPECT_EQ(m.pr, 2048);
}

TEST(CmBitPredictor, FirstBitAdvancesOrderOneEntryZeroSixTimes)
{
    CmBitPredictor m(1 << 20);
    m.update(1);
    uint8_t expected = 0;
    for (int k = 0; k < 6; ++k) expected = bitpredict::nextState(expected, 1);
    EXPECT_EQ(m.tables()->order1[0], expected);
    uint32_t trained = 1u << 31;
    mirel::trainEntry(trained, 1, 1023);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.tables()->maps[i].entry(0), trained) << i;
    EXPECT_GE(m.pr, 0);
    EXPECT_LE(m.pr, 4095);
}

TEST(CmBitPredictor, WordHashFoldsCaseAndResetsOnOtherBytes)
{
    CmBitPredictor a(1 << 20), b(1 << 20);
    feed(a, "Hello");
    feed(b, "xx hELLo");
    EXPECT_NE(a.hash(5), 0u);
    EXPECT_EQ(a.hash(5), b.hash(5));
    feed(a, "7");
    EXPECT_EQ(a.hash(5), 0u);
    feed(a, "@");
    EXPECT_EQ(a.hash(5), 0u);
}

TEST(CmBitPredictor, ContextHashesOfAByte)
{
    CmBitPredictor m(1 << 20);
    feed(m, "ab");
    const uint32_t c4 = ('a' << 8) | 'b';
    EXPECT_EQ(m.hash(0), uint32_t('b') << 8);
    EXPECT_EQ(m.hash(1), ((c4 & 0xffff) | 0x2b80000u) << 5);
    EXPECT_EQ(m.hash(2), c4 * 768);
    EXPECT_EQ(m.hash(3), c4 * 5);
    EXPECT_EQ(m.hash(4), ((('a' * 13u) * 352) + 'b' * 13u) & 0x3fffffff);
}

TEST(CmBitPredictor, PredictionsStayInRangeAndLearn)
{
    CmBitPredictor m(1 << 20);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "the cat sat on the mat. ";
    int64_t sum = 0, count = 0;
    for (unsigned char c : text)
        for (int n = 7; n >= 0; --n) {
            const int y = (c >> n) & 1;
            ASSERT_GE(m.pr, 0);
            ASSERT_LE(m.pr, 4095);
            sum += y ? 4096 - m.pr : m.pr;
            ++count;
            m.update(y);
        }
    // Repetitive text is predicted far better than by a coin.
    EXPECT_LT(sum / count, 400);
}
