/*
 * Trains the bit predictor with known bits and checks its counters, tables and refiners against
 * values worked out by hand. It also checks that reset() brings a used model back to the state of
 * a new one, first by comparing the tables and then by coding with both. The coding tests depend
 * on encoder and decoder starting from identical model states, because both adapt the model as
 * they go. Separate tests pin the start values and the limits of the map and the refiners.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitpredict/common/arithmetic_coder.h"
#include "bitpredict/grell/bwt_bit_predictor.h"

using namespace grell;

namespace {

// Sends the bits from the highest to the lowest, so 'a' (0x61) goes in as 0, 1, 1, 0, 0, 0, 0, 1.
// Run counts and last bytes are checked after whole bytes, which takes eight updates.
void feedByte(BwtBitPredictor& m, int c)
{
    for (int n = 7; n >= 0; --n) m.update((c >> n) & 1);
}

void feed(BwtBitPredictor& m, const std::string& bytes)
{
    for (unsigned char c : bytes) feedByte(m, c);
}

// Runs of equal bytes, as a sorted block has them, between pseudo-random
// bytes that reach the hashed contexts.
std::string mixedBytes(size_t size, uint32_t seed)
{
    std::string bytes;
    while (bytes.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give a run of 1 to 16 bytes and the eight bits below them give its
        // value, so length and value come from separate parts of the seed.
        bytes += std::string(1 + (seed >> 28), char(seed >> 20));
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1664525u + 1013904223u;
            bytes += char(seed >> 24);
        }
    }
    bytes.resize(size);
    return bytes;
}

using Coder = bitpredict::ArithmeticCoder<BwtBitPredictor>;

// The model is trained in place and stays in its end state, so a caller has to reset it before
// using it again.
std::string encodeWith(BwtBitPredictor& model, const std::string& bytes)
{
    FILE* out = std::tmpfile();
    bitpredict::CodedStream stream(out);
    Coder coder(bitpredict::CoderMode::Compress, stream, model);
    for (unsigned char c : bytes) coder.encode(c);
    coder.flush();
    std::string coded;
    std::rewind(out);
    // getc's result is kept as an int so that a coded byte of 255 is not taken for EOF.
    for (int c; (c = std::getc(out)) != EOF;) coded += char(c);
    std::fclose(out);
    return coded;
}

// The stream carries no length of its own here, so the caller passes the size. The two end checks
// make sense only after exactly that many bytes have been decoded.
std::string decodeWith(BwtBitPredictor& model, const std::string& coded, size_t size)
{
    FILE* in = std::tmpfile();
    std::fwrite(coded.data(), 1, coded.size(), in);
    std::rewind(in);
    bitpredict::CodedStream stream(in);
    Coder coder(bitpredict::CoderMode::Decompress, stream, model);
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += char(coder.decode());
    EXPECT_TRUE(stream.endsWhereItShould());
    EXPECT_TRUE(coder.windowMatchesFlush());
    std::fclose(in);
    return bytes;
}

} // namespace

TEST(BwtBitPredictor, ResetLeavesEveryTableAsBuilt)
{
    BwtBitPredictor m;
    feed(m, mixedBytes(300000, 1));
    m.reset();
    const BwtBitPredictor fresh;
    EXPECT_EQ(m.pr, 2048);
    EXPECT_EQ(m.runCount(), 0);
    EXPECT_EQ(m.runClass(), 0);
    EXPECT_EQ(m.lastBytes(), 0u);
    for (int s = 0; s < 256; ++s) {
        ASSERT_EQ(m.state(s), 0) << s;
        ASSERT_EQ(m.map().entry(s), fresh.map().entry(s)) << s;
    }
    // Context counts of the six refiners. A context owns 33 consecutive bins, so refiner 2 has
    // 65536 * 33 = 2162688 bins to compare.
    const size_t contexts[6] = {256, 256, 65536, 1024, 8192, 16384};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.refiner(i).lastIndex(), 0u) << i;
        for (size_t b = 0; b < contexts[i] * 33; ++b)
            ASSERT_EQ(m.refiner(i).bin(b), fresh.refiner(i).bin(b)) << i << " " << b;
    }
}

TEST(BwtBitPredictor, ResetModelCodesAndDecodesAsAFreshOne)
{
    BwtBitPredictor reused;
    const std::vector<std::string> inputs = {"", "a", std::string(3000, 'x'), mixedBytes(5000, 7),
                                             mixedBytes(200000, 8)};
    for (const std::string& bytes : inputs) {
        SCOPED_TRACE(bytes.size());
        BwtBitPredictor fresh;
        const std::string expected = encodeWith(fresh, bytes);
        // What the reused model saw before is other data.
        feed(reused, mixedBytes(100000, uint32_t(bytes.size())));
        reused.reset();
        EXPECT_EQ(encodeWith(reused, bytes), expected);
        // Encoding has already trained the model, and this adds unrelated data. Without the reset
        // that follows, the decoder would start from other probabilities than the encoder did and
        // drift away from the input.
        feed(reused, mixedBytes(50000, 99));
        reused.reset();
        EXPECT_EQ(decodeWith(reused, expected, bytes.size()), bytes);
    }
}

// Entries 0 and 4 start at one half of 65536. Entry 1 starts at 65536 / 130, cut to 504, and entry
// 2 at its mirror image, 129 / 130 of the scale.
TEST(BitHistoryMap, StartValuesFromTheStateCounts)
{
    BitHistoryMap map;
    EXPECT_EQ(map.entry(0), 32768);
    EXPECT_EQ(map.entry(4), 32768);
    EXPECT_EQ(map.entry(1), 504);
    EXPECT_EQ(map.entry(2), 129 * 65536 / 130);
}

// The map entry moves by 128, which is 1/256 of its distance of 32768 to the top. At rate 5 the
// refiner target is 65566, so bin 0 goes from 0 to 2048 and bin 1 from 32 to 32 + 2047 = 2079. At
// rate 9 the target is 66046, and bin 0 goes to 128.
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

// The last bytes start as zeros, so a first byte of 0 equals its predecessor and already counts as
// a repeat, while 'a' does not.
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

// The count is the number of repeats, so the first 'a' gives 0. The class is 0 for none, 256 for
// one, 512 for two or three, and 768 from four on.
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

// The first 7 is no repeat, so 65540 bytes would count to 65539; the counter has to hold at 65535
// instead of wrapping to a small value.
TEST(BwtBitPredictor, RunCountStopsAt65535)
{
    BwtBitPredictor m;
    for (int k = 0; k < 65540; ++k) feedByte(m, 7);
    EXPECT_EQ(m.runCount(), 65535);
    EXPECT_EQ(m.runClass(), 768);
    EXPECT_EQ(m.lastBytes(), 0x07070707u);
}

// With the target 65566 seen above for rate 5, a bin at 65534 still gains 32 >> 5 = 1, while one
// at 65535 gains 31 >> 5 = 0. The bin therefore reaches the top and cannot overflow sixteen bits.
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

// Bins hold sixteen times a 12-bit probability: 16 * 2047 in the middle and 16 * 4095 = 65520 at
// the end. The calls share one refiner and train it with bit 0, so the tolerance has to cover
// those small steps too.
TEST(Refiner33, StartsNearTheIdentity)
{
    Refiner33 r(1, 7);
    EXPECT_EQ(r.bin(0), 0);
    EXPECT_EQ(r.bin(16), 16 * 2047);
    EXPECT_EQ(r.bin(32), 65520);
    for (int p : {1, 100, 2047, 3000, 4094}) EXPECT_NEAR(r.refine(p, 0, 0), p, 40) << p;
}
