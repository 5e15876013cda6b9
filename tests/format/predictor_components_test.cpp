// The arithmetic of each component type, on fixtures small enough to follow
// by hand. Inputs of the combining types are CONST components whose outputs
// the tests set directly (a CONST's output is never recomputed).

#include <gtest/gtest.h>

#include "tests/format/predictor_fixture.h"

using namespace predictortest;
using libtesk::Array;
using libtesk::Predictor;

namespace {

TEST(CmComponent, SizeZeroSharesOneCellThatStartsAtOneHalf)
{
    // Size 0 means a table of 2^0 = 1 cell, so the context has to come out as 0 whatever the hash
    // holds. An output of 0 is one half in the stretched domain.
    auto model = modelFor(blockHeader(0, 0, {{2, 0, 4}}));
    Predictor& p = model->predictor;
    p.hashes[0] = 0xDEADBEEF;
    p.predictInterpreted();
    EXPECT_EQ(p.components[0].context, 0u);
    EXPECT_EQ(p.outputs[0], 0);
}

TEST(CmComponent, UpdateMovesTwoThirdsAndCountsUpToTheLimit)
{
    struct Case {
        const char* what;
        int limit;
        uint32_t cell;
        int y;
        uint32_t after;
    };
    // A cell keeps its probability in the upper 22 bits and a count in the low 10. At count 0 the
    // step is 87380/131072 of the error, two thirds. For the fresh cell and a 1 the error is 32767
    // - 16384 = 16383; 16383 * 87380 = 1431546540, and clearing the low 10 bits leaves 1431545856.
    // The separate + 1 is the count, which stays put once it has reached the limit.
    const Case cases[] = {
        {"fresh cell, a 1", 4, 0x80000000u, 1, 0x80000000u + 1431545856u + 1},
        {"limit 0 keeps the count", 0, 0x80000000u, 1, 0x80000000u + 1431545856u},
        // The product leaves the signed range; its wrapped value is used.
        {"probability 0 meets a 1", 4, 0u, 1, 2863179776u + 1}, // 32767 * 87380
        {"probability 1 meets a 0", 4, 0xFFFE0000u, 0, 1431655424u + 1},
    };
    for (const Case& c : cases) {
        auto model = modelFor(blockHeader(0, 0, {{2, 0, c.limit}}));
        Predictor& p = model->predictor;
        p.components[0].cells[0] = c.cell;
        p.predictInterpreted();
        p.updateInterpreted(c.y);
        EXPECT_EQ(p.components[0].cells[0], c.after) << c.what;
    }
    EXPECT_LT((0x80000000u + 1431545856u) >> 17, 5 * 32768 / 6) << "just under 5/6";
}

TEST(FindBucket, ThreeCandidatesInOneLineLeaveOutADifferentBucketPerStart)
{
    Array<uint8_t> table(64);
    for (uint32_t h = 0; h < 4; ++h) {
        // The check bytes are filled again for each start, because the findBucket before claimed a
        // bucket and overwrote its check byte. The candidates are start, start ^ 16 and start ^
        // 32: for h = 1 they are 16, 0 and 48, leaving out 32.
        for (int b = 0; b < 4; ++b)
            table[16 * b] = 0xEE; // full, and never the check byte
        const uint32_t start = Predictor::findBucket(table, 2, h);
        EXPECT_EQ(start, 16 * h);
        const uint32_t leftOut = (16 * h) ^ 48;
        EXPECT_EQ(table[leftOut], 0xEE) << h;
    }
}

TEST(FindBucket, ReplacesTheLeastUsedCandidate)
{
    struct Case {
        int p1, p2, p3;
        uint32_t chosen;
    };
    // The first candidate wins any tie, but the second has to be strictly lower than the third: 7,
    // 5, 5 picks the third at 32, and 7, 4, 5 picks the second at 16.
    const Case cases[] = {{5, 5, 5, 0}, {7, 5, 5, 32}, {7, 4, 5, 16}, {3, 9, 1, 32}};
    for (const Case& c : cases) {
        Array<uint8_t> table(64);
        const int priorities[3] = {c.p1, c.p2, c.p3};
        // Only the three candidates of start 0 are filled. The bucket at 48 keeps priority 0,
        // lower than any in the cases, so a search that considered it would choose it. Check byte
        // 9 differs from the 3 looked for, which rules out a hit.
        for (int k = 0; k < 3; ++k) {
            table[16 * k] = 9;
            table[16 * k + 1] = static_cast<uint8_t>(priorities[k]);
            table[16 * k + 15] = 0x55;
        }
        const uint32_t h = 0x0300; // start 0, check (h >> 8) & 255 = 3
        EXPECT_EQ(Predictor::findBucket(table, 8, h), c.chosen);
        EXPECT_EQ(table[c.chosen], 3);
        for (int b = 1; b < 16; ++b)
            EXPECT_EQ(table[c.chosen + b], 0) << b;
        for (uint32_t other = 0; other < 48; other += 16) {
            if (other != c.chosen) {
                EXPECT_EQ(table[other + 15], 0x55);
            }
        }
    }
}

TEST(FindBucket, AHitIsReturnedUntouchedAndLargeShiftsWrapAt32)
{
    Array<uint8_t> table(64);
    // The hit lies in the last candidate, 0 ^ 32, with a high priority byte. A search that
    // replaced before comparing all three check bytes would return bucket 0, whose priority is 0.
    table[32] = 0x34;
    table[33] = 77;
    EXPECT_EQ(Predictor::findBucket(table, 0, 0x34), 32u); // start (0x340 & 48) = 0
    EXPECT_EQ(table[33], 77);

    // ISSE of size 30..32: the shift of size + 2 is taken modulo 32.
    Array<uint8_t> wide(64);
    const uint32_t h = 0x12345678;
    const uint32_t start = Predictor::findBucket(wide, 34, h);
    EXPECT_EQ(wide[start], (h >> 2) & 255);
}

TEST(IcmComponent, AFreshBucketPredictsOneHalfAndLearnsSlowly)
{
    auto model = modelFor(blockHeader(0, 0, {{3, 0}}));
    Predictor& p = model->predictor;
    p.predictInterpreted();
    EXPECT_EQ(p.outputs[0], 0);
    EXPECT_EQ(p.components[0].context, 0u);
    const uint64_t bucket = p.components[0].aux;
    p.updateInterpreted(1);
    EXPECT_EQ(p.components[0].bytes[bucket + 1], 2); // state 0 then a 1
    // State 0's cell starts at 1 << 22, one half in 23 bits. The step is 16383 >> 2 = 4095, about
    // a thousandth of the distance to 1.
    EXPECT_EQ(p.components[0].cells[0], (1u << 22) + ((32767 - 16384) >> 2));
}

// MATCH over a buffer and index of 256 with every hash 0, so each byte's
// match is looked for one byte back.
std::unique_ptr<Model> matchModel()
{
    return modelFor(blockHeader(0, 0, {{4, 8, 8}}));
}

TEST(MatchComponent, AFirstByteZeroMatchesTheZeroedBufferEnd)
{
    // The buffer is circular and starts as zeros. Behind the first byte, at position 0, lies
    // position 255, so a 0 matches all the way round until the length stops at 255, while an 'a'
    // differs at the first comparison.
    auto model = matchModel();
    model->codeByteInterpreted(0);
    EXPECT_EQ(model->predictor.components[0].length, 255u);
    EXPECT_EQ(model->predictor.components[0].offset, 1u);

    auto other = matchModel();
    other->codeByteInterpreted('a');
    EXPECT_EQ(other->predictor.components[0].length, 0u);
}

TEST(MatchComponent, Length255HoldsOnCorrectBitsAndDropsOnTheFirstWrongOne)
{
    auto model = matchModel();
    Predictor& p = model->predictor;
    model->codeByteInterpreted(0);
    model->codeByteInterpreted(0);
    EXPECT_EQ(p.components[0].length, 255u);
    p.predictInterpreted();
    EXPECT_EQ(p.outputs[0], p.stretch(8)); // 2048 / 255 for a 1
    p.updateInterpreted(1);
    EXPECT_EQ(p.components[0].length, 0u);
}

TEST(MatchComponent, PredictsAOneBitFromTheMatchedByte)
{
    auto model = matchModel();
    Predictor& p = model->predictor;
    // The 0 builds a match of 255. The first 0x80 breaks it on its top bit and finds no new one,
    // since the byte before is 0. The second 0x80 matches exactly one byte back, so 0x80 is
    // predicted next and its top bit is the expected 1.
    for (int c : {0, 0x80, 0x80})
        model->codeByteInterpreted(c);
    EXPECT_EQ(p.components[0].length, 1u);
    p.predictInterpreted();
    EXPECT_EQ(p.components[0].aux, 1u);
    EXPECT_EQ(p.outputs[0], p.stretch(32768 - 2048));
}

// Two CONSTs as inputs, then the component under test.
std::unique_ptr<Model> withTwoInputs(const Record& record, int out0, int out1)
{
    auto model = modelFor(blockHeader(0, 0, {{1, 0}, {1, 0}, record}));
    // The outputs are set after the load, because set-up would overwrite them. The component under
    // test is number 2.
    model->predictor.outputs[0] = out0;
    model->predictor.outputs[1] = out1;
    return model;
}

TEST(AvgComponent, WeighsItsTwoInputsAndFloors)
{
    struct Case {
        int weight, out0, out1, expected;
    };
    // The result is (weight * out0 + (256 - weight) * out1) >> 8. The shift floors: weight 128 on
    // -1 and 0 gives -128 >> 8 = -1, and on 5 and 6 gives 1408 >> 8 = 5.
    const Case cases[] = {
        {0, 400, -300, -300}, {255, 400, -300, (255 * 400 - 300) >> 8}, {128, -1, 0, -1}, {128, 5, 6, 5},
    };
    for (const Case& c : cases) {
        auto model = withTwoInputs({5, 0, 1, c.weight}, c.out0, c.out1);
        model->predictor.predictInterpreted();
        EXPECT_EQ(model->predictor.outputs[2], c.expected) << c.weight << " " << c.out0 << " " << c.out1;
    }
}

TEST(Mix2Component, StartsAtTheFlooredMeanAndSelectsItsWeightByMask)
{
    auto model = withTwoInputs({6, 0, 0, 1, 24, 0}, -3, 0);
    model->predictor.predictInterpreted();
    EXPECT_EQ(model->predictor.outputs[2], -2);

    for (auto [mask, context] : {std::pair{0, 5u}, std::pair{255, 6u}}) {
        auto m = withTwoInputs({6, 8, 0, 1, 24, mask}, 0, 0);
        m->predictor.hashes[2] = 5;
        m->predictor.predictInterpreted(); // partialByte is 1
        EXPECT_EQ(m->predictor.components[2].context, context) << mask;
    }
}

TEST(Mix2Component, WeightsStopAt65535AndZero)
{
    const struct {
        // The starts lie 535 below the upper bound and 500 above the lower one, near enough for
        // one update at rate 255 to cross it. Without the clamp the 16-bit weight would wrap to
        // the other end.
        int start, y, end;
    } cases[] = {{65000, 1, 65535}, {500, 0, 0}};
    for (auto c : cases) {
        auto model = withTwoInputs({6, 0, 0, 1, 255, 0}, 100, -100);
        Predictor& p = model->predictor;
        p.components[2].weights16[0] = static_cast<uint16_t>(c.start);
        p.predictInterpreted();
        p.updateInterpreted(c.y);
        EXPECT_EQ(p.components[2].weights16[0], c.end);
    }
}

TEST(MixComponent, OneInputAtItsInitialWeightPassesThrough)
{
    for (int out : {-2048, -5, 0, 77, 2047}) {
        auto model = modelFor(blockHeader(0, 0, {{1, 0}, {7, 0, 0, 1, 24, 0}}));
        model->predictor.outputs[0] = out;
        model->predictor.predictInterpreted();
        EXPECT_EQ(model->predictor.outputs[1], out);
    }
}

TEST(MixComponent, WeightsStopAtPlusAndMinusEight)
{
    const struct {
        int32_t start;
        int y;
        int32_t end;
    } cases[] = {{524000, 1, 524287}, {-524000, 0, -524288}};
    for (auto c : cases) {
        // The inputs nearly cancel (2047 - 2048 = -1), so with two equal weights the mix stays
        // near one half and either bit leaves a large error. Inputs of one sign could saturate the
        // mix and leave almost no step. Only the weight of input 0 heads for the bound; that of
        // input 1 moves the other way.
        auto model = withTwoInputs({7, 0, 0, 2, 255, 0}, 2047, -2048);
        Predictor& p = model->predictor;
        p.components[2].cells[0] = static_cast<uint32_t>(c.start);
        p.components[2].cells[1] = static_cast<uint32_t>(c.start);
        p.predictInterpreted();
        p.updateInterpreted(c.y);
        EXPECT_EQ(static_cast<int32_t>(p.components[2].cells[0]), c.end);
    }
}

TEST(SseComponent, ClampsItsInputAndTrainsTheNearerCell)
{
    auto low = modelFor(blockHeader(0, 0, {{1, 0}, {9, 0, 0, 0, 255}}));
    low->predictor.outputs[0] = -2048;
    low->predictor.predictInterpreted();
    EXPECT_EQ(low->predictor.components[1].context, 0u);
    EXPECT_EQ(low->predictor.outputs[1], low->predictor.stretch(((low->predictor.components[1].cells[0] >> 10) * 64) >> 13));

    auto high = modelFor(blockHeader(0, 0, {{1, 0}, {9, 0, 0, 0, 255}}));
    Predictor& p = high->predictor;
    p.outputs[0] = 2047;
    p.predictInterpreted();
    // The input plus 992 is held to 0..1983, and 1983 = 30 * 64 + 63, so cells 30 and 31 weigh 1
    // and 63. The context then moves to the nearer cell, 31, and the update trains that one alone.
    const uint32_t a = p.components[1].cells[30] >> 10, b = p.components[1].cells[31] >> 10;
    EXPECT_EQ(p.outputs[1], p.stretch(static_cast<int>((a * 1 + b * 63) >> 13)));
    EXPECT_EQ(p.components[1].context, 31u);
    const uint32_t cell30 = p.components[1].cells[30], cell31 = p.components[1].cells[31];
    p.updateInterpreted(0);
    EXPECT_EQ(p.components[1].cells[30], cell30);
    EXPECT_NE(p.components[1].cells[31], cell31);
}

TEST(IsseComponent, AFreshBucketHalvesItsInput)
{
    for (int out : {-3, 0, 5, 2047}) {
        auto model = modelFor(blockHeader(0, 0, {{1, 0}, {8, 0, 0}}));
        model->predictor.outputs[0] = out;
        model->predictor.predictInterpreted();
        EXPECT_EQ(model->predictor.outputs[1], out >> 1) << out;
    }
}

TEST(IsseComponent, UpdatesTheWeightsOfTheStateBeforeItsReplacement)
{
    auto model = modelFor(blockHeader(0, 0, {{1, 0}, {8, 0, 0}}));
    Predictor& p = model->predictor;
    p.outputs[0] = 400;
    p.predictInterpreted();
    const int error = 32767 - p.squash(p.outputs[1]);
    p.updateInterpreted(1);
    EXPECT_EQ(static_cast<int32_t>(p.components[1].cells[0]), 32768 + ((400 * error + 4096) >> 13));
    EXPECT_EQ(static_cast<int32_t>(p.components[1].cells[1]), (error + 16) >> 5);
    // The bucket's byte has moved on to state 2, while cells 0 and 1 are the weight pair of state
    // 0. An update that stored the new state first would train the wrong pair.
    EXPECT_EQ(p.components[1].bytes[p.components[1].aux + 1], 2);
}

} // namespace
