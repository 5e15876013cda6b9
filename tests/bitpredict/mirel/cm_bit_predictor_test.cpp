/*
 * Drives CmBitPredictor directly, bit by bit or through encodeBytes and decodeBytes, and reads its
 * tables, context hashes and prediction. A used model must be the same as a newly built one after
 * reset(), which is checked table by table and again by the bytes it codes and decodes. The
 * remaining tests pin when memory is allocated, what the first bit changes, the hashes after known
 * bytes and the range and quality of the prediction.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bitpredict/common/next_state_table.h"
#include "bitpredict/mirel/cm_bit_predictor.h"
#include "bitpredict/mirel/mirel_codec.h"

using namespace mirel;

namespace {

void feed(CmBitPredictor& m, const std::string& bytes)
{
    // Bits go in from the most significant down, and only whole bytes are fed.
    for (unsigned char c : bytes)
        for (int n = 7; n >= 0; --n) m.update((c >> n) & 1);
}

// Bytes that reach every part of the model: words, a long repeat for the
// match model, and pseudo-random bytes that spread over the hash table.
std::string mixedBytes(size_t size, uint32_t seed)
{
    std::string bytes;
    while (bytes.size() < size) {
        bytes += "The quick Brown fox jumps over the lazy dog; ";
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1664525u + 1013904223u;
            bytes += char(seed >> 24);
        }
        bytes += std::string(100, char(seed));
    }
    bytes.resize(size);
    return bytes;
}

FILE* fileWith(const std::string& bytes)
{
    // The caller owns the file and must close it, either directly or by passing it to contents().
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

std::string contents(FILE* f)
{
    std::string bytes;
    // Switching a stream from writing to reading needs a reposition in between; rewind does that
    // and also flushes what was written.
    std::rewind(f);
    for (int c; (c = std::getc(f)) != EOF;) bytes += char(c);
    std::fclose(f);
    return bytes;
}

std::string encodeWith(CmBitPredictor& model, const std::string& bytes)
{
    FILE* in = fileWith(bytes);
    FILE* out = std::tmpfile();
    EXPECT_EQ(encodeBytes(in, int64_t(bytes.size()), out, model), CodingStatus::Ok);
    std::fclose(in);
    return contents(out);
}

// Returns whatever was written even when decoding fails, so the partial output of two models can
// be compared.
std::string decodeWith(CmBitPredictor& model, const std::string& coded, uint32_t size, CodingStatus expected)
{
    FILE* in = fileWith(coded);
    FILE* out = std::tmpfile();
    EXPECT_EQ(decodeBytes(in, size, out, model), expected);
    std::fclose(in);
    return contents(out);
}

// Every table of `m` as a model of memory unit `mem` has it right after
// it is built.
void expectAsBuilt(const CmBitPredictor& m, uint32_t mem)
{
    // A fatal failure returns from this function, so the null tables are not dereferenced on the
    // next line.
    ASSERT_NE(m.tables(), nullptr);
    const CmBitPredictor::Tables& t = *m.tables();
    // The maps and the q1 and q2 tables are compared with newly built ones, so their starting
    // values need not be repeated here.
    const CmBitPredictor::Tables fresh(mem);
    EXPECT_EQ(m.pr, 2048);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.hash(i), 0u) << i;
        EXPECT_EQ(m.pointer(i), t.order1) << i;
    }
    // Sized for the largest comparison, 2 * mem bytes; the shorter ones use only its beginning.
    const std::vector<uint8_t> zeros(size_t(mem) * 2);
    EXPECT_EQ(std::memcmp(t.memory.hashTable(), zeros.data(), size_t(mem) * 2), 0);
    EXPECT_EQ(std::memcmp(t.memory.history(), zeros.data(), mem / 2), 0);
    EXPECT_EQ(std::memcmp(t.memory.matchIndex(), zeros.data(), mem / 2), 0);
    EXPECT_EQ(std::memcmp(t.order1, zeros.data(), sizeof t.order1), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.maps[i].lastIndex(), 0u);
        for (size_t e = 0; e < 256; ++e) ASSERT_EQ(t.maps[i].entry(e), fresh.maps[i].entry(e)) << i << " " << e;
    }
    for (size_t e = 0; e < 256 * 24; ++e) ASSERT_EQ(t.q1.entry(e), fresh.q1.entry(e)) << e;
    for (size_t e = 0; e < 16384 * 24; ++e) ASSERT_EQ(t.q2.entry(e), fresh.q2.entry(e)) << e;
    for (int set = 0; set < WeightMixer::kSets; ++set)
        for (int i = 0; i < WeightMixer::kInputs; ++i) ASSERT_EQ(t.mixer.weight(set, i), 0) << set << " " << i;
    EXPECT_EQ(t.mixer.selected(), 0);
    EXPECT_EQ(t.mixer.inputCount(), 0);
    EXPECT_EQ(t.match.length(), 0);
    EXPECT_EQ(t.match.position(), 0u);
    EXPECT_EQ(t.match.matchPosition(), 0u);
    EXPECT_EQ(t.match.map().lastIndex(), 0u);
    // All entries of the match map start at the same value, the middle of the 32-bit range, so
    // this needs no second table.
    for (size_t e = 0; e < 56 * 256; ++e) ASSERT_EQ(t.match.map().entry(e), 1u << 31) << e;
}

} // namespace

TEST(CmBitPredictor, ResetLeavesEveryTableAsBuilt)
{
    // With this unit the history compared is 524288 bytes, so the 700000 fed below go past its end
    // by 175712.
    constexpr uint32_t mem = 1u << 20;
    CmBitPredictor m(mem);
    m.reset(); // before the first bit there is nothing to reset
    EXPECT_EQ(m.tables(), nullptr);
    // More than the match history holds, so its ring wraps.
    feed(m, mixedBytes(700000, 1));
    m.reset();
    expectAsBuilt(m, mem);
}

TEST(CmBitPredictor, ResetModelCodesAndDecodesAsAFreshOne)
{
    constexpr uint32_t mem = 1u << 20;
    // One model goes through all the inputs, so state that a reset failed to clear can show up in
    // any later round.
    CmBitPredictor reused(mem);
    const std::vector<std::string> inputs = {
        "", "a", std::string(5000, '\0'), mixedBytes(3000, 7), mixedBytes(200000, 8),
    };
    for (const std::string& bytes : inputs) {
        SCOPED_TRACE(bytes.size());
        CmBitPredictor fresh(mem);
        const std::string expected = encodeWith(fresh, bytes);
        // What the reused model saw before is other data, coded or decoded.
        feed(reused, mixedBytes(100000, uint32_t(bytes.size())));
        reused.reset();
        EXPECT_EQ(encodeWith(reused, bytes), expected);
        feed(reused, mixedBytes(50000, 99));
        reused.reset();
        EXPECT_EQ(decodeWith(reused, expected, uint32_t(bytes.size()), CodingStatus::Ok), bytes);
        // A stream cut short is refused by a reset model as by a fresh one.
        if (expected.size() > 4) {
            const std::string cut = expected.substr(0, expected.size() - 4);
            CmBitPredictor other(mem);
            // Both models must fail, and must have written the same bytes before they did.
            const std::string fromFresh = decodeWith(other, cut, uint32_t(bytes.size()), CodingStatus::Corrupted);
            reused.reset();
            EXPECT_EQ(decodeWith(reused, cut, uint32_t(bytes.size()), CodingStatus::Corrupted), fromFresh);
        }
        reused.reset();
    }
}

TEST(CmBitPredictor, NothingIsAllocatedBeforeTheFirstBit)
{
    // The hash table alone would take 1 GiB at this unit, so building the model here would be
    // costly.
    CmBitPredictor m(1u << 29);
    EXPECT_EQ(m.tables(), nullptr);
    EXPECT_EQ(m.pr, 2048);
}

TEST(CmBitPredictor, FirstBitAdvancesOrderOneEntryZeroSixTimes)
{
    CmBitPredictor m(1 << 20);
    m.update(1);
    uint8_t expected = 0;
    // All six context pointers start at order1[0], so a single bit advances that one state six
    // times, each step from the result of the one before.
    for (int k = 0; k < 6; ++k) expected = bitpredict::nextState(expected, 1);
    EXPECT_EQ(m.tables()->order1[0], expected);
    uint32_t trained = 1u << 31;
    mirel::trainEntry(trained, 1, 1023);
    // Each map has its own entry 0, so unlike the shared state it is trained just once.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.tables()->maps[i].entry(0), trained) << i;
    EXPECT_GE(m.pr, 0);
    EXPECT_LE(m.pr, 4095);
}

TEST(CmBitPredictor, WordHashFoldsCaseAndResetsOnOtherBytes)
{
    CmBitPredictor a(1 << 20), b(1 << 20);
    feed(a, "Hello");
    // The space clears the word hash, so the leading "xx" leaves no trace and only "hELLo" counts.
    feed(b, "xx hELLo");
    EXPECT_NE(a.hash(5), 0u);
    EXPECT_EQ(a.hash(5), b.hash(5));
    feed(a, "7");
    EXPECT_EQ(a.hash(5), 0u);
    // '@' is the byte just below 'A', so a letter range that begins one too early fails here.
    feed(a, "@");
    EXPECT_EQ(a.hash(5), 0u);
}

TEST(CmBitPredictor, ContextHashesOfAByte)
{
    CmBitPredictor m(1 << 20);
    feed(m, "ab");
    // The newest byte is lowest: 97 * 256 + 98 = 24930. Hash 2 is then 24930 * 768 = 19146240 and
    // hash 3 is 124650.
    const uint32_t c4 = ('a' << 8) | 'b';
    EXPECT_EQ(m.hash(0), uint32_t('b') << 8);
    EXPECT_EQ(m.hash(1), ((c4 & 0xffff) | 0x2b80000u) << 5);
    EXPECT_EQ(m.hash(2), c4 * 768);
    EXPECT_EQ(m.hash(3), c4 * 5);
    // In numbers: 97 * 13 = 1261, times 352 is 443872, plus 98 * 13 = 1274 gives 445146. The mask
    // keeps 30 bits and changes nothing for so small a value.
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
            // The error is the distance from the right answer on a scale of 4096: a pr of 3000
            // costs 1096 if the bit is 1 and 3000 if it is 0. It has to be added before update(),
            // which replaces pr. Constant guessing at 2048 would average 2048.
            sum += y ? 4096 - m.pr : m.pr;
            ++count;
            m.update(y);
        }
    // Repetitive text is predicted far better than by a coin.
    EXPECT_LT(sum / count, 400);
}
