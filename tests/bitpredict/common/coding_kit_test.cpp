/*
 * Pins the arithmetic coder, the logistic functions and the bit history table. The coder tests
 * send bytes through temporary files with two small models: one with a constant prediction, whose
 * code length can be worked out by hand, and one that adapts, so that any difference between the
 * two sides spoils the bytes that follow. Encoder and decoder must start from equal models and see
 * the same bits in the same order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitpredict/common/arithmetic_coder.h"
#include "bitpredict/common/logistic.h"
#include "bitpredict/common/next_state_table.h"

using namespace bitpredict;

namespace {

// A model that always predicts the same probability.
struct FixedModel {
    int32_t pr = 2048;
    int32_t fixed;
    int updates = 0;
    void update(int) { pr = fixed; ++updates; }
};

// A model that learns, so the coded stream depends on the bit history.
struct CountingModel {
    int32_t pr = 2048;
    int32_t ones = 1, total = 2;
    void update(int y)
    {
        ones += y;
        total += 1;
        // The counts start at 1 of 2, so ones stays below total and pr never exceeds 4094. A first
        // bit of 1 gives 2 * 4095 / 3 = 2730.
        pr = int32_t(int64_t(ones) * 4095 / total);
    }
};

// The model is taken by value because the coder changes the object it is given; each run thus
// starts from the caller's untouched state. The size is taken with ftell only after flush(), which
// still writes to the file.
template <class Model>
std::string encodeAll(const std::vector<int>& bytes, Model model)
{
    FILE* f = std::tmpfile();
    CodedStream stream(f);
    ArithmeticCoder<Model> coder(CoderMode::Compress, stream, model);
    for (int c : bytes) coder.encode(c);
    coder.flush();
    std::string out(size_t(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
    fclose(f);
    return out;
}

template <class Model>
std::vector<int> decodeAll(const std::string& coded, size_t count, Model model, uint32_t* pastEnd = nullptr)
{
    FILE* f = std::tmpfile();
    fwrite(coded.data(), 1, coded.size(), f);
    rewind(f);
    CodedStream stream(f);
    ArithmeticCoder<Model> coder(CoderMode::Decompress, stream, model);
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i) out.push_back(coder.decode());
    // Must be read after the last decode, since each decoded byte can pull in more input.
    if (pastEnd) *pastEnd = stream.bytesPastEnd();
    fclose(f);
    return out;
}

} // namespace

TEST(ArithmeticCoder, EmptyFlushWritesOneZeroByte)
{
    EXPECT_EQ(encodeAll({}, FixedModel{2048, 2048}), std::string(1, '\0'));
}

TEST(ArithmeticCoder, ExtremePredictionsStillCodeEveryBit)
{
    // pr 0 is coded as 1/4096, so a 1 stays possible; pr 4095 makes every
    // 0 cost about 12 bits.
    const std::vector<int> ones(4, 0xff), zeros(4, 0x00);
    EXPECT_EQ(decodeAll(encodeAll(ones, FixedModel{2048, 0}), 4, FixedModel{2048, 0}), ones);
    const std::string costly = encodeAll(zeros, FixedModel{2048, 4095});
    // Four bytes are 32 bits; at about 12 bits each they take 384 bits, or 48 bytes. The bounds
    // leave a little room for rounding and the flush.
    EXPECT_GE(costly.size(), 44u);
    EXPECT_LE(costly.size(), 50u);
    EXPECT_EQ(decodeAll(costly, 4, FixedModel{2048, 4095}), zeros);
}

TEST(ArithmeticCoder, RoundTripReadsExactlyThreeBytesPastTheEnd)
{
    std::vector<int> bytes;
    uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Two bytes in three keep only their low four bits, so zeros outnumber ones and the
        // learning model moves away from one half.
        bytes.push_back(int(seed >> 24) & (i % 3 ? 0x0f : 0xff));
    }
    const std::string coded = encodeAll(bytes, CountingModel{});
    uint32_t pastEnd = 0;
    EXPECT_EQ(decodeAll(coded, bytes.size(), CountingModel{}, &pastEnd), bytes);
    // An exact count, not a limit: a change in how far the decoder reads ahead shows here even
    // when all the bytes still come out right.
    EXPECT_EQ(pastEnd, 3u);
}

TEST(ArithmeticCoder, OnlyTheLowEightBitsOfAByteCount)
{
    const std::string a = encodeAll({0x1ab, -1}, CountingModel{});
    const std::string b = encodeAll({0xab, 0xff}, CountingModel{});
    EXPECT_EQ(a, b);
}

TEST(ArithmeticCoder, BytesPastTheEndReadAs255)
{
    // Decoding from nothing at all is the same as decoding from 0xff bytes.
    FixedModel m{2048, 1000};
    const std::vector<int> fromNothing = decodeAll(std::string(), 3, m);
    // With pr 1000 a 1 costs about 2 bits, so 3 bytes need at most some 7 bytes of code and 16 are
    // more than enough.
    const std::vector<int> fromOnes = decodeAll(std::string(16, '\xff'), 3, m);
    EXPECT_EQ(fromNothing, fromOnes);
}

TEST(ArithmeticCoder, PrimingAndModelCalls)
{
    // Starts at 0 so that the 2048 seen below can only have come from the coder. The model is
    // updated once for each bit, hence 8 calls for one byte.
    FixedModel m{0, 3000};
    FILE* f = std::tmpfile();
    CodedStream stream(f);
    ArithmeticCoder<FixedModel> coder(CoderMode::Compress, stream, m);
    EXPECT_EQ(m.pr, 2048); // the coder starts every model at one half
    coder.encode(0x5a);
    EXPECT_EQ(m.updates, 8);
    fclose(f);
}

TEST(Logistic, EndsAndSamples)
{
    EXPECT_EQ(logistic(2048), 4095);
    EXPECT_EQ(logistic(100000), 4095);
    EXPECT_EQ(logistic(-2048), 0);
    EXPECT_EQ(logistic(-100000), 0);
    EXPECT_EQ(logistic(0), 2047);
    EXPECT_EQ(logistic(-2047), 1);
    EXPECT_EQ(logistic(2047), 4094);
    EXPECT_EQ(logistic(128), 2549);
    // Between table points 128 apart the value is interpolated: halfway from 2047 to 2549, with 64
    // added for rounding, gives 2298.
    EXPECT_EQ(logistic(64), (2047 * 64 + 2549 * 64 + 64) >> 7);
}

TEST(Logistic, LogitTableIsTheSmallestInverse)
{
    EXPECT_EQ(logit_table[0], -2047);
    EXPECT_EQ(logit_table[1], -2047);
    EXPECT_EQ(logit_table[2047], 0);
    EXPECT_EQ(logit_table[2048], 1);
    EXPECT_EQ(logit_table[4094], 1984);
    EXPECT_EQ(logit_table[4095], 2047);
    // The ends are pinned above instead. logistic(2047) is 4094, so entry 4095 is held at 2047 and
    // could not pass the first check; entry 0 has no smaller value to fail the second.
    for (int p = 2; p < 4095; ++p) {
        const int x = logit_table[size_t(p)];
        ASSERT_GE(logistic(x), p) << p;
        ASSERT_LT(logistic(x - 1), p) << p;
    }
}

TEST(NextStateTable, ShapeOfTheTable)
{
    for (int s = 253; s < 256; ++s) {
        EXPECT_EQ(next_state_table[s].next[0], 0);
        EXPECT_EQ(next_state_table[s].next[1], 0);
        EXPECT_EQ(next_state_table[s].zeros, 0);
        EXPECT_EQ(next_state_table[s].ones, 0);
    }
    EXPECT_EQ(nextState(0, 0), 1);
    EXPECT_EQ(nextState(0, 1), 2);
    EXPECT_EQ(nextState(252, 0), 140);
    // A further 1 leaves this state where it is, so a long run of ones stays at a count of 41
    // instead of overflowing.
    EXPECT_EQ(nextState(252, 1), 252);
    EXPECT_EQ(next_state_table[252].zeros, 0);
    EXPECT_EQ(next_state_table[252].ones, 41);
    // No live state leads back to the empty history or into 253..255.
    for (int s = 0; s < 253; ++s)
        for (int y = 0; y < 2; ++y) {
            EXPECT_NE(nextState(uint8_t(s), y), 0) << s;
            EXPECT_LT(nextState(uint8_t(s), y), 253) << s;
        }
}

// A copy of the model and the coder's state, with the bytes after the
// window, decode on exactly as the coder itself would, to the same end.
TEST(ArithmeticCoder, ResumingFromAStateDecodesOnAlike)
{
    std::vector<int> bytes;
    for (int i = 0; i < 3000; ++i) bytes.push_back((i * 37 + (i >> 4)) & (i % 5 ? 0x3f : 0xff));
    const std::string coded = encodeAll(bytes, CountingModel{});
    // Covers a copy taken before any byte is decoded, after one, in the middle, and with a single
    // byte left.
    for (size_t split : {size_t(0), size_t(1), size_t(1000), bytes.size() - 1}) {
        FILE* f = std::tmpfile();
        fwrite(coded.data(), 1, coded.size(), f);
        rewind(f);
        CountingModel model;
        CodedStream stream(f);
        ArithmeticCoder<CountingModel> coder(CoderMode::Decompress, stream, model);
        for (size_t i = 0; i < split; ++i) ASSERT_EQ(coder.decode(), bytes[i]);

        CountingModel copy = coder.model();
        // The rest starts at the file position, not at the split byte: what the first decoder has
        // already read ahead travels in coder.state(). Feeding those bytes again would shift the
        // whole stream.
        const std::string rest = coded.substr(std::min(size_t(ftell(f)), coded.size()));
        FILE* r = std::tmpfile();
        fwrite(rest.data(), 1, rest.size(), r);
        rewind(r);
        CodedStream restStream(r);
        ArithmeticCoder<CountingModel> resumed(restStream, copy, coder.state());
        for (size_t i = split; i < bytes.size(); ++i) ASSERT_EQ(resumed.decode(), bytes[i]) << split << " " << i;
        EXPECT_TRUE(resumed.windowMatchesFlush()) << split;
        // Together, as far past the end as one decoder goes.
        EXPECT_EQ(stream.bytesPastEnd() + restStream.bytesPastEnd(), 3u) << split;
        fclose(r);
        fclose(f);
    }
}
