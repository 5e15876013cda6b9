// The generated predictor against the reference forms, bit for bit, and the
// shape of the generated code.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

#include "format/predictor_jit.h"
#include "tests/format/predictor_fixture.h"
#include "tests/support/run_program.h"

using namespace predictortest;
using libtesk::Component;
using libtesk::Predictor;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Every bit of these runs compares all tables, and AddressSanitizer makes each memory access
// dearer, so a tenth of the headers is run.
constexpr int kRandomHeaders = 300;
#else
constexpr int kRandomHeaders = 3000;
#endif

// Valid by construction: every input index earlier than its component,
// every MIX's m within reach, every SSE's start within its limit, and an
// hcomp of defined straight-line instructions.
class HeaderGenerator {
public:
    // The seed fixes the sequence, so a failing header can be reached again by its number. Adding
    // or removing a single draw changes all the headers after it.
    explicit HeaderGenerator(uint32_t seed) : random(seed) {}

    std::string next()
    {
        const int count = pick(1, 12);
        std::vector<Record> records;
        for (int i = 0; i < count; ++i)
            records.push_back(record(i));
        return blockHeader(pick(0, 4), pick(0, 4), records, program());
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    Record record(int i)
    {
        // The first component has no earlier one to read from, so it is drawn from types 1 to 4,
        // which take no inputs.
        const int type = i == 0 ? pick(1, 4) : pick(1, 9);
        switch (type) {
        case 1: return {1, pick(0, 255)};
        // The size limits here and below keep tables small: the random runs build two models per
        // header and compare whole tables at each bit.
        case 2: return {2, pick(0, 12), pick(0, 255)};
        case 3: return {3, pick(0, 8)};
        case 4: return {4, pick(0, 12), pick(0, 14)};
        case 5: return {5, pick(0, i - 1), pick(0, i - 1), pick(0, 255)};
        case 6: return {6, pick(0, 8), pick(0, i - 1), pick(0, i - 1), pick(0, 255), pick(0, 255)};
        case 7: {
            const int j = pick(0, i - 1);
            // A MIX reads components j to j + m - 1, all of which must come before i. With i = 5
            // and j = 3, m may be 1 or 2.
            return {7, pick(0, 8), j, pick(1, i - j), pick(0, 255), pick(0, 255)};
        }
        case 8: return {8, pick(0, 10), pick(0, i - 1)};
        default: {
            const int limit = pick(0, 255);
            // The start may not exceed limit * 4 and must fit a byte: limit 10 allows starts up to
            // 40, and from limit 64 on the whole byte range is open.
            return {9, pick(0, 8), pick(0, i - 1), pick(0, std::min(255, limit * 4)), limit};
        }
        }
    }

    std::vector<int> program()
    {
        // *b=a b++ b-- hash hashd *d=a d++ d-- c=a, and a<<= a+= a*= with N.
        static const int plain[] = {96, 9, 10, 59, 60, 112, 25, 26, 80};
        static const int withOperand[] = {207, 135, 151};
        std::vector<int> code;
        const int length = pick(1, 16);
        for (int k = 0; k < length; ++k) {
            // About one instruction in four takes an operand. Its byte has to follow at once, or
            // the next opcode would be read as the operand and the rest of the program would
            // shift. No jump is drawn, so each program reaches its halt.
            if (pick(0, 3) == 0) {
                code.push_back(withOperand[pick(0, 2)]);
                code.push_back(pick(0, 255));
            } else {
                code.push_back(plain[pick(0, 8)]);
            }
        }
        code.push_back(OP_HALT);
        return code;
    }

    std::mt19937 random;
};

// memcmp, which must not see the null data of an empty table.
bool sameBytes(const void* a, const void* b, size_t n)
{
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// An ASSERT leaves only this function, so callers have to check for a failure themselves before
// going on. Table sizes are taken from the generated side, which relies on both models having
// loaded the same header.
void expectSameComponents(const Predictor& generated, const Predictor& reference, int count, bool tables,
                          const std::string& where)
{
    for (int i = 0; i < count; ++i) {
        const Component& g = generated.components[i];
        const Component& r = reference.components[i];
        ASSERT_EQ(g.limit, r.limit) << where << " component " << i;
        ASSERT_EQ(g.context, r.context) << where << " component " << i;
        ASSERT_EQ(g.length, r.length) << where << " component " << i;
        ASSERT_EQ(g.offset, r.offset) << where << " component " << i;
        ASSERT_EQ(g.aux, r.aux) << where << " component " << i;
        if (!tables)
            continue;
        ASSERT_TRUE(sameBytes(g.cells.begin(), r.cells.begin(), g.cells.size() * 4)) << where << " cells " << i;
        ASSERT_TRUE(sameBytes(g.bytes.begin(), r.bytes.begin(), g.bytes.size())) << where << " bytes " << i;
        ASSERT_TRUE(sameBytes(g.weights16.begin(), r.weights16.begin(), g.weights16.size() * 2))
            << where << " weights " << i;
    }
}

// Runs the generated and the reference forms side by side over data,
// comparing every bit; tables every tableEvery bytes (1: every bit) and at
// the end. Returns the number of bytes run.
// prepare, when given, changes both models alike before the first bit.
size_t runLockstep(const std::string& header, const std::string& data, size_t tableEvery,
                   const std::function<void(Predictor&)>& prepare = {})
{
    auto generated = modelFor(header);
    auto reference = freshModel();
    // Code generation is switched off before the load, which is why modelFor, loading at once,
    // does not serve here. The machine is switched as well as the predictor, so that hcomp also
    // runs in its reference form.
    reference->machine.setCodeGeneration(false);
    reference->predictor.setCodeGeneration(false);
    reference->load(header);
    // The changes come after both loads, since set-up would overwrite them, and before the first
    // prediction reads the tables.
    if (prepare) {
        prepare(generated->predictor);
        prepare(reference->predictor);
    }
    Predictor& g = generated->predictor;
    Predictor& r = reference->predictor;
    const int count = generated->machine.componentCount();
    for (size_t n = 0; n < data.size(); ++n) {
        const int c = static_cast<unsigned char>(data[n]);
        for (int bit = 7; bit >= 0; --bit) {
            const std::string where = "byte " + std::to_string(n) + " bit " + std::to_string(7 - bit);
            const int pg = g.predictBit();
            const int pr = r.predictInterpreted();
            EXPECT_EQ(pg, pr) << where;
            // The whole array is compared, including entries past the component count. The two
            // models start from different byte patterns, so those entries agree only if set-up
            // writes them.
            EXPECT_EQ(std::memcmp(g.outputs, r.outputs, sizeof g.outputs), 0) << where;
            const int y = (c >> bit) & 1;
            g.updateBit(y);
            r.updateInterpreted(y);
            expectSameComponents(g, r, count, tableEvery == 1, where);
            // Stops at the first difference, as the models have parted and later bits would only
            // repeat it. This function returns a value, so it cannot use ASSERT; the check also
            // sees failures from earlier in the same test.
            if (::testing::Test::HasFailure())
                return n;
        }
        EXPECT_EQ(std::memcmp(g.hashes, r.hashes, sizeof g.hashes), 0) << "byte " << n;
        const libtesk::TesklMachine& mg = generated->machine;
        const libtesk::TesklMachine& mr = reference->machine;
        // f is left out: where a comparison feeds its jump directly, the
        // generated machine keeps f only when a later jump reads it.
        EXPECT_TRUE(mg.a == mr.a && mg.b == mr.b && mg.c == mr.c && mg.d == mr.d)
            << "byte " << n << ": a " << mg.a << "/" << mr.a << " b " << mg.b << "/" << mr.b << " c " << mg.c
            << "/" << mr.c << " d " << mg.d << "/" << mr.d;
        if (tableEvery == 1 || (n + 1) % tableEvery == 0) {
            // With tableEvery 1 the tables were already compared after the byte's last bit, so
            // only H and M remain.
            if (tableEvery > 1)
                expectSameComponents(g, r, count, true, "byte " + std::to_string(n));
            EXPECT_EQ(std::memcmp(mg.H.begin(), mr.H.begin(), mg.H.size() * 4), 0) << "byte " << n;
            EXPECT_EQ(std::memcmp(mg.M.begin(), mr.M.begin(), mg.M.size()), 0) << "byte " << n;
        }
        if (::testing::Test::HasFailure())
            return n;
    }
    expectSameComponents(g, r, count, true, "end");
    return data.size();
}

// Text with long repeats, so that MATCH components find matches.
std::string lockstepInput(size_t size, uint32_t seed)
{
    std::string text = suite::pseudoText(size / 2, seed);
    // For size 120 this is 60 bytes of text, its first 30 again, and 30 random bytes. The last
    // part takes up the rounding, so the total is exactly size.
    std::string s = text + text.substr(0, size / 4) + suite::pseudoRandomBytes(size - size / 2 - size / 4, seed);
    return s;
}

TEST(PredictorJit, RandomHeadersAgreeWithTheReferenceAtEveryBit)
{
    // Without code generation predictBit still predicts but leaves no code behind, so there would
    // be no generated form to compare.
    if (!Predictor::codeGenerationAvailable())
        GTEST_SKIP() << "no code generation on this processor";
    HeaderGenerator headers(2024);
    size_t bytes = 0;
    for (int h = 0; h < kRandomHeaders; ++h) {
        const std::string header = headers.next();
        SCOPED_TRACE("header " + std::to_string(h));
        bytes += runLockstep(header, lockstepInput(120, static_cast<uint32_t>(h)), 1);
        if (HasFailure())
            return;
    }
    RecordProperty("lockstep_bytes", std::to_string(bytes));
}

TEST(PredictorJit, LevelAndSingleTypeHeadersAgreeOverLongerInputs)
{
    if (!Predictor::codeGenerationAvailable())
        GTEST_SKIP() << "no code generation on this processor";
    const std::vector<int>& hcomp = orderTwoHashing();
    const std::vector<std::string> headers = {
        levelHeader(1), levelHeader(2), levelHeader(3),
        blockHeader(1, 2, {{1, 200}}, hcomp),
        blockHeader(1, 2, {{2, 16, 60}}, hcomp),
        blockHeader(1, 2, {{3, 12}}, hcomp),
        blockHeader(1, 2, {{4, 12, 16}}, hcomp),
        blockHeader(1, 2, {{3, 8}, {2, 10, 60}, {5, 0, 1, 77}}, hcomp),
        blockHeader(1, 2, {{3, 8}, {2, 10, 60}, {6, 6, 0, 1, 40, 255}}, hcomp),
        // Tables large enough for the code to ask for their lines early.
        blockHeader(1, 2, {{3, 14}, {2, 18, 60}, {6, 16, 0, 1, 40, 255}, {9, 12, 2, 32, 255}}, hcomp),
        blockHeader(1, 2, {{3, 8}, {8, 12, 0}}, hcomp),
        blockHeader(1, 2, {{2, 10, 20}, {9, 6, 0, 32, 255}}, hcomp),
    };
    for (size_t h = 0; h < headers.size(); ++h) {
        SCOPED_TRACE("header " + std::to_string(h));
        // These headers have tables too large to compare at each bit. The components' scalar
        // fields and the outputs are still checked bit by bit, the tables after every 500 bytes
        // and at the end.
        runLockstep(headers[h], lockstepInput(3000, 7), 500);
        if (HasFailure())
            return;
    }
}

TEST(PredictorJit, MixersOfEveryGroupShapeAgree)
{
    if (!Predictor::codeGenerationAvailable())
        GTEST_SKIP() << "no code generation on this processor";
    // m 1..3 fill one block of lanes, 4..8 two, 9 and 17 a partial group.
    for (int m : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 30}) {
        std::vector<Record> records;
        // The inputs cycle through ICM, CM and CONST, so the mixer sees both changing and fixed
        // values. The remainder keeps the CONST's value within a byte: k = 11 gives 330 % 256 =
        // 74.
        for (int k = 0; k < m; ++k)
            records.push_back(k % 3 == 0 ? Record{3, 6} : k % 3 == 1 ? Record{2, 8, 40} : Record{1, 30 * k % 256});
        records.push_back({7, 4, 0, m, 200, 255});
        SCOPED_TRACE("m " + std::to_string(m));
        const std::string header = blockHeader(1, 2, records, orderTwoHashing());
        runLockstep(header, lockstepInput(400, m), 1);
        // Weights next to both bounds, so that updates clamp on both sides.
        runLockstep(header, lockstepInput(200, m + 100), 1, [m](Predictor& p) {
            // The MIX follows its m inputs, so it is component m. Even weights start 287 below the
            // upper bound of 524287 and odd ones 288 above the lower bound of -524288.
            libtesk::Array<uint32_t>& weights = p.components[m].cells;
            for (uint64_t w = 0; w < weights.size(); ++w)
                weights[w] = static_cast<uint32_t>(w % 2 ? -524000 : 524000);
        });
        if (HasFailure())
            return;
    }
}

// The update function's length: its distance from the entry at 5 to the end.
int updateLength(const Predictor& p)
{
    int32_t displacement;
    // The entry at 5 is a jump: opcode 0xE9, then a 32-bit displacement at 6 counted from the next
    // instruction, at 10. With a codeSize of 30 and a displacement of 15 the function starts at 25
    // and is 5 bytes long. The copy avoids an unaligned read. The result is right only while the
    // update function is the last thing emitted.
    std::memcpy(&displacement, p.code + 6, 4);
    return p.codeSize - (10 + displacement);
}

TEST(PredictorJit, AConstantOrNoComponentGetsOnlyProloguesAndEpilogues)
{
    if (!Predictor::codeGenerationAvailable())
        GTEST_SKIP() << "no code generation on this processor";
    for (int components : {0, 1}) {
        auto model = modelFor(components ? blockHeader(0, 0, {{1, 255}}) : blockHeader(0, 0, {}));
        Predictor& p = model->predictor;
        EXPECT_EQ(p.predictBit(), components ? 32756 : 16384);
        ASSERT_NE(p.code, nullptr);
        EXPECT_EQ(p.code[0], 0xE9);
        EXPECT_EQ(p.code[5], 0xE9);
        // rbp saved, the bit moved into it, rbp restored and the return.
        EXPECT_EQ(updateLength(p), 5);
        p.updateBit(1);
        // The partial byte starts as 1 and takes in the bit from below: 1 * 2 + 1 = 3.
        EXPECT_EQ(p.partialByte, 3);
    }
}

TEST(PredictorJit, SizingAndEmittingAgreeAndNeverWritePastTheBuffer)
{
    if (!Predictor::codeGenerationAvailable())
        GTEST_SKIP() << "no code generation on this processor";
    const long page = sysconf(_SC_PAGESIZE);
    const size_t span = 16 * static_cast<size_t>(page);
    uint8_t* area = static_cast<uint8_t*>(mmap(nullptr, span + page, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(area + span, page, PROT_NONE), 0); // an overrun faults

    HeaderGenerator headers(77);
    std::vector<std::string> all = {levelHeader(1), levelHeader(2), levelHeader(3)};
    for (int h = 0; h < 200; ++h)
        all.push_back(headers.next());
    for (const std::string& header : all) {
        auto model = modelFor(header);
        // A null buffer of length 0 only counts. The count is then used to place the real buffer
        // so that it ends exactly at the protected page, where even one byte too many faults.
        const int needed = libtesk::emitPredictorCode(model->predictor, nullptr, 0);
        ASSERT_LE(static_cast<size_t>(needed), span);
        // The length must come out the same at a real address as with no buffer, or memory
        // reserved from the count would not fit the code.
        EXPECT_EQ(libtesk::emitPredictorCode(model->predictor, area + span - needed, needed), needed);
        // A short buffer takes what fits and still counts the whole length.
        EXPECT_EQ(libtesk::emitPredictorCode(model->predictor, area + span - needed / 2, needed / 2), needed);
    }
    munmap(area, span + page);
}

TEST(PredictorJit, RecordsTheHeaderCannotHoldOrTypesOutOfRangeFailGeneration)
{
    auto model = modelFor(blockHeader(0, 0, {{2, 4, 4}, {3, 4}}));
    // The header is altered after the load, past the checks made there, so the error has to come
    // from the code generator's own walk over the records. The CM record takes bytes 7 to 9, which
    // puts the ICM record at 10.
    model->machine.componentEnd = 9; // the second record now lies beyond it
    EXPECT_EQ(errorOf([&] { model->predictor.predictBit(); }), "comp too big");

    for (int type : {0, 10}) {
        auto m = modelFor(blockHeader(0, 0, {{1, 4}, {1, 4}}));
        // Records start at 7 and a CONST takes two bytes, so 9 is the second record's type. The
        // values 0 and 10 are the nearest ones outside the valid 1 to 9.
        m->machine.header[9] = static_cast<uint8_t>(type);
        EXPECT_EQ(errorOf([&] { m->predictor.predictBit(); }), "invalid component") << type;
    }
}

TEST(PredictorJit, LayoutTheCodeReliesOn)
{
    auto model = modelFor(blockHeader(0, 0, {{2, 4, 4}, {3, 2}, {6, 3, 0, 1, 24, 0}}));
    const Predictor& p = model->predictor;
    // Table pointers are loaded from an Array's own address.
    const Component* c = p.components;
    // The tables must exist first, since two null pointers would compare equal and prove nothing.
    ASSERT_TRUE(c[0].cells.begin() && c[1].bytes.begin() && c[2].weights16.begin());
    // This holds while the data pointer is the first thing in an Array. A field placed before it
    // would make the generated code use that field as a table address.
    EXPECT_EQ(*reinterpret_cast<const uint32_t* const*>(&c[0].cells), c[0].cells.begin());
    EXPECT_EQ(*reinterpret_cast<const uint8_t* const*>(&c[1].bytes), c[1].bytes.begin());
    EXPECT_EQ(*reinterpret_cast<const uint16_t* const*>(&c[2].weights16), c[2].weights16.begin());
}

// Once the code runs, its block is executable and read-only: translating
// again must not write there, and prediction goes on bit for bit as the
// reference's.
TEST(PredictorJit, TranslatingAgainWhileTheCodeIsInUse)
{
    if (!Predictor::codeGenerationAvailable())
        GTEST_SKIP() << "no code generation on this processor";
    const std::string header = levelHeader(3);
    auto generated = modelFor(header);
    auto reference = freshModel();
    reference->machine.setCodeGeneration(false);
    reference->predictor.setCodeGeneration(false);
    reference->load(header);
    Predictor& g = generated->predictor;
    Predictor& r = reference->predictor;
    const int size = libtesk::emitPredictorCode(g, nullptr, 0);
    EXPECT_EQ(g.compileToX86(), size); // before any code: counts only
    EXPECT_EQ(g.code, nullptr);
    const std::string data = lockstepInput(3000, 4);
    for (size_t n = 0; n < data.size(); ++n) {
        const int c = static_cast<unsigned char>(data[n]);
        for (int bit = 7; bit >= 0; --bit) {
            ASSERT_EQ(g.predictBit(), r.predictInterpreted()) << "byte " << n << " bit " << 7 - bit;
            // Translates twice within one byte, each time between a prediction and its update,
            // when the code is in use and the components hold the state that the update will need.
            // Byte 5 is early, byte 1500 long after the tables have filled.
            if ((n == 5 || n == 1500) && bit >= 6) {
                EXPECT_EQ(g.compileToX86(), size);
                EXPECT_EQ(g.codeSize, size);
                ASSERT_NE(g.code, nullptr);
            }
            const int y = (c >> bit) & 1;
            g.updateBit(y);
            r.updateInterpreted(y);
        }
    }
    expectSameComponents(g, r, generated->machine.componentCount(), true, "end");
}

TEST(PredictorJit, CodeLivesFromTheFirstPredictionToTheNextBlock)
{
    auto model = modelFor(blockHeader(0, 0, {{2, 8, 4}}));
    Predictor& p = model->predictor;
    EXPECT_EQ(p.code, nullptr);
    p.predictBit();
    // Code is made at the first prediction, not by the load. This test does not skip: where
    // generation is unavailable the pointer has to stay null and prediction still has to work.
    EXPECT_EQ(p.code != nullptr, Predictor::codeGenerationAvailable());
    EXPECT_GE(p.codeSize, Predictor::codeGenerationAvailable() ? 10 : 0);
    p.updateBit(0);
    p.initForBlock();
    // The second call finds the code already released and must not release it again.
    p.initForBlock();
    EXPECT_EQ(p.code, nullptr);
    EXPECT_EQ(p.codeSize, 0);
}

} // namespace
