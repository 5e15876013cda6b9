/*
 * Estimates the chance that the next bit is 1, kept in pr on a 12-bit scale, from the bits seen so
 * far. Each update first trains the entries behind the last prediction with the bit just coded,
 * then moves the byte and run contexts on and passes a fresh estimate through the chain of
 * refiners. Compressor and decompressor must start from the same state and feed the same bits, or
 * their predictions part.
 */
#include "bitpredict/grell/bwt_bit_predictor.h"

#include <algorithm>
#include <iterator>

#include "bitpredict/common/logistic.h"
#include "bitpredict/common/next_state_table.h"
#include "bitpredict/common/repeated_rows.h"

namespace grell {

using bitpredict::logistic;
using bitpredict::logit_table;
using bitpredict::next_state_table;

BitHistoryMap::BitHistoryMap()
{
    for (int s = 0; s < 256; ++s) {
        uint32_t z = next_state_table[s].zeros;
        uint32_t o = next_state_table[s].ones;
        // A one-sided history is trusted far more than its raw count says.
        if (z == 0) o *= 128;
        if (o == 0) z *= 128;
        // With z = 0 and o = 3 the boost makes o 384 and the entry 65366, against 52428 without
        // it; an empty history gives 32768, an even chance.
        entries_[s] = uint16_t((o + 1) * 65536 / (z + o + 2));
    }
}

Refiner33::Refiner33(int32_t contexts, int rate) : bins_(size_t(contexts) * 33), rate_(rate)
{
    reset();
}

void Refiner33::reset()
{
    // Every context starts on the same 33 points of the curve.
    for (int32_t j = 0; j < 33; ++j) bins_[size_t(j)] = uint16_t(16 * logistic((j - 16) * 128));
    bitpredict::repeatFirstRow(bins_.data(), 33, bins_.size() / 33);
    last_ = 0;
}

BwtBitPredictor::BwtBitPredictor()
    : r1_(256, 5), r2_(256, 9), r3_(65536, 7), r4_(1024, 8), r5_(8192, 7), r6_(16384, 7)
{
}

void BwtBitPredictor::reset()
{
    pr = 2048;
    std::fill(std::begin(states_), std::end(states_), uint8_t(0));
    slot_ = 0;
    c0_ = 1;
    bitCount_ = 0;
    c4_ = 0;
    runCount_ = 0;
    runClass_ = 0;
    map_ = BitHistoryMap();
    for (Refiner33* r : {&r1_, &r2_, &r3_, &r4_, &r5_, &r6_}) r->reset();
}

void BwtBitPredictor::update(int y)
{
    // Must come before slot_ moves: it still names the context in which y was predicted.
    states_[slot_] = next_state_table[states_[slot_]].next[y];

    c0_ = 2 * c0_ + uint32_t(y);
    if (++bitCount_ == 8) {
        c4_ = (c4_ << 8) | (c0_ - 256);
        bitCount_ = 0;
        c0_ = 1;
        if ((c4_ & 255) == ((c4_ >> 8) & 255)) {
            if (runCount_ < 65535) ++runCount_;
            // The class takes the values 0, 256, 512 and 768, so adding c1 stays within the 1024
            // contexts of r4_.
            if (runCount_ == 1 || runCount_ == 2 || runCount_ == 4) runClass_ += 256;
        } else {
            runCount_ = 0;
            runClass_ = 0;
        }
    }
    slot_ = int(c0_);

    const uint32_t c1 = c4_ & 255;
    const uint32_t c2 = (c4_ >> 8) & 255;
    const int32_t p0 = map_.predict(states_[slot_], y);
    int32_t p = (r1_.refine(p0, c0_, y) + r2_.refine(p0, c0_, y) + 1) >> 1;
    p = r3_.refine(p, c0_ + 256 * c1, y);
    p = r4_.refine(p, c1 + uint32_t(runClass_), y);
    p = (p + 3 * r5_.refine(p, c0_ + 256 * (c2 & 31), y) + 2) >> 2;
    // The shift leaves 14 bits of the 32-bit product, and c0_ is below 256, so the XOR stays under
    // 16384.
    p = (p + r6_.refine(p, c0_ ^ (((c4_ & 0xffffff) * 123456791u) >> 18), y) + 1) >> 1;
    pr = p;

    // Within a byte the next contexts are 2*c0 and 2*c0+1, neighbouring
    // rows of the large tables: fetch them while the coder works.
    if (bitCount_ != 7) {
        const uint32_t next = 2 * c0_;
        r3_.prefetchPair(next + 256 * c1);
        r5_.prefetchPair(next + 256 * (c2 & 31));
        r6_.prefetchPair(next ^ (((c4_ & 0xffffff) * 123456791u) >> 18));
    }
}

} // namespace grell
