// The predictor's tables, its bit and byte contexts, and the set-up of the
// components from a block header.

#include <gtest/gtest.h>

#include "tests/format/predictor_fixture.h"

using namespace predictortest;

namespace {

// Tests the predictor from the inside: its fixed tables, the contexts it derives from coded bits,
// and the component tables built from a header. Loading a header also runs the set-up, so a bad
// record surfaces as an error message from load. Later tests call initForBlock directly, to repeat
// the set-up or to run it on a header changed in memory. Predictions are on a scale of 32768,
// where 16384 is one half.
TEST(PredictorTables, EdgeValuesFromDoublePrecisionFormulas)
{
    auto model = freshModel();
    const libtesk::Predictor& p = model->predictor;
    EXPECT_EQ(p.squashTable[0], 0);
    EXPECT_EQ(p.squashTable[2048], 16384);
    EXPECT_EQ(p.squashTable[4095], 32767);
    EXPECT_EQ(p.squash(-512), 10);
    EXPECT_EQ(p.squash(508), 32756);
    EXPECT_EQ(p.stretchTable[0], -710);
    EXPECT_EQ(p.stretchTable[16383], 0);
    EXPECT_EQ(p.stretchTable[16384], 0);
    EXPECT_EQ(p.stretchTable[32767], 710);
    EXPECT_EQ(p.recip2048[0], 0);
    EXPECT_EQ(p.recip2048[1], 2048);
    // Quotients are truncated: 2048 / 3 gives 682 and 2048 / 255 gives 8. Entry 0 has no quotient
    // and holds 0.
    EXPECT_EQ(p.recip2048[3], 682);
    EXPECT_EQ(p.recip2048[255], 8);
    // The three values fit 65536 / (k + 1.5), truncated and then doubled: for k = 0 that is 43690
    // * 2 = 87380. Truncating after the doubling would give 87381.
    EXPECT_EQ(p.adaptRate[0], 87380);
    EXPECT_EQ(p.adaptRate[1], 52428);
    EXPECT_EQ(p.adaptRate[1023], 126);
    // Both tables must never fall as the index rises. ASSERT stops at the first bad entry instead
    // of reporting thousands.
    for (int k = 1; k < 4096; ++k)
        ASSERT_LE(p.squashTable[k - 1], p.squashTable[k]) << k;
    for (int x = 1; x < 32768; ++x)
        ASSERT_LE(p.stretchTable[x - 1], p.stretchTable[x]) << x;
}

TEST(PredictorContexts, ConstantModelGivesItsSquashedValueForEveryBit)
{
    // A constant v gives the output v * 4 - 512, which is then squashed: 128 gives 0 and so 16384,
    // 0 gives -512 and so 10, 255 gives 508 and so 32756. The coded bits have no influence.
    const std::pair<int, int> cases[] = {{128, 16384}, {0, 10}, {255, 32756}};
    for (auto [value, expected] : cases) {
        auto model = modelFor(blockHeader(0, 0, {{1, value}}));
        for (int c : {0, 255, 0x5A})
            for (int p : model->codeByteInterpreted(c))
                EXPECT_EQ(p, expected) << "value " << value;
    }
}

TEST(PredictorContexts, PartialByteAndNibbleFollowTheBits)
{
    auto model = modelFor(blockHeader(0, 0, {{1, 128}}));
    libtesk::Predictor& p = model->predictor;
    const int bits[] = {1, 0, 1, 1, 1, 0, 0, 1};
    // Starts at 1 and takes in each bit as value * 2 + bit, so the leading 1 marks how many bits
    // are in. The eighth bit completes the byte and sets it back to 1.
    const int partial[] = {3, 6, 13, 27, 55, 110, 220, 1};
    // Equal to the partial byte for three bits. The fourth gives 27, whose low nibble 11 moves up:
    // 256 + 11 * 16 + 1 = 433. The low four bits then grow from 1 again: 3, 6, 12, which makes
    // 435, 438, 444.
    const int nibble[] = {3, 6, 13, 433, 435, 438, 444, 1};
    for (int k = 0; k < 8; ++k) {
        p.predictInterpreted();
        p.updateInterpreted(bits[k]);
        EXPECT_EQ(p.partialByte, partial[k]) << "after bit " << k;
        EXPECT_EQ(p.nibbleContext, nibble[k]) << "after bit " << k;
    }
}

TEST(PredictorContexts, HashesReuseTheWordsOfASmallHArray)
{
    // hcomp: d=0, *d=a, d++, a++, *d=a: H[0] = byte, H[1] = byte + 1.
    const std::vector<int> hcomp = {OP_D_ZERO, OP_STORE_A_AT_D, OP_D_INC, OP_A_INC, OP_STORE_A_AT_D, OP_HALT};
    auto model = modelFor(blockHeader(1, 0, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, hcomp));
    // No byte has been coded yet, so the program has not run and the hashes are still zero.
    for (uint32_t h : model->predictor.hashes)
        EXPECT_EQ(h, 0u);
    model->codeByteInterpreted(40);
    // H has two words here, so component i takes word i mod 2. The entry after the fifth component
    // must stay zero.
    const uint32_t expected[] = {40, 41, 40, 41, 40};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model->predictor.hashes[i], expected[i]) << i;
    EXPECT_EQ(model->predictor.hashes[5], 0u);
}

TEST(PredictorContexts, NoComponentsNeverReadsBeforeOutputs)
{
    auto model = modelFor(blockHeader(0, 0, {}));
    EXPECT_FALSE(model->predictor.isModeled());
    for (int p : model->codeByteInterpreted(7))
        EXPECT_EQ(p, 16384);
    // Eight bits were coded, so the partial byte is back at its start even without components.
    EXPECT_EQ(model->predictor.partialByte, 1);
}

struct SetUpCase {
    const char* what;
    std::vector<Record> records;
    const char* message; // "" when the header is accepted
};

// Puts count constants in front so that the tested record sits at position count. A reference to
// another component is valid only below that position.
std::vector<Record> withConstsBefore(int count, Record last)
{
    std::vector<Record> records(count, Record{1, 128});
    records.push_back(std::move(last));
    return records;
}

TEST(PredictorSetUp, ChecksEveryRecordInOrder)
{
    // Some records break several rules at once to fix which is reported: the first MIX2 has a bad
    // size, j and k, and the size wins. Others sit on both sides of a limit: at position 3 with j
    // = 0 a MIX may take 3 inputs but not 4, and an SSE with limit 10 may start at 40 but not 41.
    const SetUpCase cases[] = {
        {"CM 32 bits at most", {{2, 33, 4}}, "max size for CM is 32"},
        {"ICM 27", {{3, 27}}, "max size for ICM is 26"},
        {"MATCH index", {{4, 33, 0}}, "max size for MATCH is 32 32"},
        {"MATCH buffer", {{4, 0, 33}}, "max size for MATCH is 32 32"},
        {"AVG at 0", {{5, 0, 0, 128}}, "AVG j >= i"},
        {"AVG k", withConstsBefore(1, {5, 0, 1, 128}), "AVG k >= i"},
        {"MIX2 size first", {{6, 33, 0, 0, 24, 0}}, "max size for MIX2 is 32"},
        {"MIX2 k before j", {{6, 0, 0, 0, 24, 0}}, "MIX2 k >= i"},
        {"MIX2 j", withConstsBefore(1, {6, 0, 1, 0, 24, 0}), "MIX2 j >= i"},
        {"MIX size", {{7, 33, 0, 1, 24, 0}}, "max size for MIX is 32"},
        {"MIX j", {{7, 0, 0, 1, 24, 0}}, "MIX j >= i"},
        {"MIX m 3 at 3", withConstsBefore(3, {7, 0, 0, 3, 24, 255}), ""},
        {"MIX m 4 at 3", withConstsBefore(3, {7, 0, 0, 4, 24, 255}), "MIX m not in 1..i-j"},
        {"MIX m 0", withConstsBefore(3, {7, 0, 0, 0, 24, 255}), "MIX m not in 1..i-j"},
        {"ISSE size", {{8, 33, 0}}, "max size for ISSE is 32"},
        {"ISSE j", {{8, 0, 0}}, "ISSE j >= i"},
        {"SSE size", {{9, 33, 0, 0, 0}}, "max size for SSE is 32"},
        {"SSE j", {{9, 0, 0, 0, 0}}, "SSE j >= i"},
        {"SSE start 40 limit 10", withConstsBefore(1, {9, 0, 0, 40, 10}), ""},
        {"SSE start 41 limit 10", withConstsBefore(1, {9, 0, 0, 41, 10}), "SSE start > limit*4"},
        {"ICM 26", {{3, 26}}, ""},
        {"a faulty record after good ones", {{2, 4, 4}, {3, 4}, {3, 27}}, "max size for ICM is 26"},
    };
    for (const SetUpCase& c : cases) {
        auto model = freshModel();
        EXPECT_EQ(errorOf([&] { model->load(blockHeader(0, 0, c.records)); }), c.message) << c.what;
    }
}

TEST(PredictorSetUp, TypeTenFailsAtLoadingAndAtSetUp)
{
    auto model = freshModel();
    EXPECT_EQ(errorOf([&] { model->load(blockHeader(0, 0, {{10, 0}})); }), "Invalid component type");

    // Past the header reader only a header changed in memory has one.
    model->load(blockHeader(0, 0, {{1, 0}}));
    // Overwrites the type of the first record, 1, after the header reader has accepted it, so that
    // the check in the set-up itself is reached.
    model->machine.header[7] = 10;
    EXPECT_EQ(errorOf([&] { model->predictor.initForBlock(); }), "unknown component type");
}

TEST(PredictorSetUp, InitialTablesMatchTheirDefinitions)
{
    auto model = modelFor(blockHeader(0, 0,
                                      {{2, 3, 255}, {3, 0}, {4, 2, 9}, {6, 2, 0, 1, 24, 0}, {7, 1, 0, 3, 24, 0},
                                       {8, 0, 0}, {9, 1, 0, 7, 2}}));
    libtesk::Predictor& p = model->predictor;
    const libtesk::Component* c = p.components;
    EXPECT_EQ(c[0].cells.size(), 8u);
    EXPECT_EQ(c[0].cells[7], 0x80000000u);
    // The limit is the header's value times 4: 255 * 4 = 1020.
    EXPECT_EQ(c[0].limit, 1020u);
    EXPECT_EQ(c[1].limit, 1023u);
    EXPECT_EQ(c[1].bytes.size(), 64u);
    // A cell starts at (2 * ones + 1) / (2 * (zeros + ones + 1)) of 1 << 23. For (1, 48) that is
    // 97 / 100, hence the expression two lines down.
    EXPECT_EQ(c[1].cells[0], 1u << 22);                 // (0, 0): one half
    EXPECT_EQ(c[1].cells[1], (1u << 22) / 2);           // (1, 0)
    EXPECT_EQ(c[1].cells[254], (97u << 22) / 50);       // (1, 48)
    // The two sizes are powers of two from the record: 2 gives 4 cells and 9 gives 512 bytes.
    EXPECT_EQ(c[2].cells.size(), 4u);
    EXPECT_EQ(c[2].bytes.size(), 512u);
    EXPECT_EQ(c[2].bytes[0], 1);
    EXPECT_EQ(c[3].aux, 4u);
    EXPECT_EQ(c[3].weights16[3], 32768);
    EXPECT_EQ(c[4].aux, 2u);
    // Two contexts of three weights each, every weight starting at a third of 65536.
    EXPECT_EQ(c[4].cells.size(), 6u);
    EXPECT_EQ(c[4].cells[5], 65536u / 3);
    // Two cells for each of 256 bit histories: a weight at even positions and a stretched start
    // value at odd ones. Cell 3 thus belongs to state 1, whose probability is a quarter; its value
    // is negative, hence the signed cast.
    EXPECT_EQ(c[5].cells.size(), 512u);
    EXPECT_EQ(c[5].cells[0], 32768u);
    EXPECT_EQ(c[5].cells[1], 0u);                        // stretch(16384) = 0
    EXPECT_EQ(static_cast<int32_t>(c[5].cells[3]), 1024 * p.stretch(((1 << 22) / 2) >> 8));
    EXPECT_EQ(c[6].cells.size(), 64u);
    EXPECT_EQ(c[6].limit, 8u);
    // The prediction sits above bit 17 and the start count, 7, in the low bits. Each of the two
    // contexts has 32 cells, from squash(-992) up to squash(992).
    EXPECT_EQ(c[6].cells[0], (static_cast<uint32_t>(p.squash(-992)) << 17) | 7u);
    EXPECT_EQ(c[6].cells[63], (static_cast<uint32_t>(p.squash(992)) << 17) | 7u);
}

TEST(PredictorSetUp, AFailedSetUpLeavesAPredictorThatReadsNoMissingTable)
{
    auto model = freshModel();
    // The first record is good, the second fails and the third is never reached. No component may
    // count as in use, not even the good one.
    EXPECT_EQ(errorOf([&] { model->load(blockHeader(0, 0, {{2, 10, 4}, {3, 27}, {8, 4, 0}})); }),
              "max size for ICM is 26");
    libtesk::Predictor& p = model->predictor;
    EXPECT_EQ(p.componentsInUse(), 0);
    for (bool generated : {true, false}) {
        p.setCodeGeneration(generated);
        // Sixteen bits cross two byte ends, so the work done after a whole byte runs as well.
        for (int bit = 0; bit < 16; ++bit) {
            EXPECT_EQ(p.predictBit(), 16384);
            p.updateBit(bit & 1);
        }
    }
}

TEST(PredictorSetUp, EachBlockStartsWithoutTheTablesOrCodeOfTheLast)
{
    auto model = modelFor(blockHeader(0, 0, {{2, 10, 4}, {3, 2}}));
    libtesk::Predictor& p = model->predictor;
    p.predictBit();
    p.updateBit(1);
    p.initForBlock();
    EXPECT_EQ(p.code, nullptr);
    EXPECT_EQ(p.codeSize, 0);
    // This second call finds no code left to release and must leave the same state.
    p.initForBlock();
    EXPECT_EQ(p.code, nullptr);
    EXPECT_EQ(p.codeSize, 0);

    model->load(blockHeader(0, 0, {{1, 7}}));
    // The new header has one constant, so the cells of the old CM at position 0 must go, and so
    // must the tables at position 1, which the new block does not use.
    EXPECT_EQ(p.components[0].cells.size(), 0u);
    EXPECT_EQ(p.components[1].bytes.size(), 0u);
    EXPECT_EQ(p.components[1].cells.size(), 0u);
    EXPECT_EQ(p.outputs[0], 7 * 4 - 512);
    EXPECT_EQ(p.outputs[1], 0);
}

} // namespace
