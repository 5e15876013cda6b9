/*
 * Predicts the next bit from six context states and a match model, whose inputs a mixer combines
 * and two refinement stages adjust into `pr`. Each call to `step` first learns from the bit just
 * coded, then moves the contexts on and computes the next prediction. `build` must run before the
 * first `step`, which uses the tables unchecked; `reset` works with or without them.
 */
#include "bitpredict/mirel/cm_bit_predictor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "bitpredict/common/logistic.h"
#include "bitpredict/common/next_state_table.h"

namespace mirel {

using bitpredict::logit_table;
using bitpredict::next_state_table;

CmBitPredictor::Tables::Tables(uint32_t mem)
    : memory(mem), hashTable(memory.hashTable(), size_t(mem) * 2),
      maps{AdaptiveStateMap(256), AdaptiveStateMap(256), AdaptiveStateMap(256), AdaptiveStateMap(256),
           AdaptiveStateMap(256), AdaptiveStateMap(256)},
      q1(256), q2(16384), match(mem, memory.history(), memory.matchIndex())
{
}

void CmBitPredictor::Tables::reset()
{
    // The hash table, the match history and its index live in `memory`.
    memory.clear();
    std::memset(order1, 0, sizeof order1);
    for (AdaptiveStateMap& map : maps) map.reset();
    q1.reset();
    q2.reset();
    mixer.reset();
    match.reset();
}

void CmBitPredictor::reset()
{
    pr = 2048;
    c0_ = 1;
    bitCount_ = 0;
    c4_ = 0;
    std::fill(std::begin(h_), std::end(h_), 0u);
    if (tables_) {
        tables_->reset();
        // The first step then advances only order1[0], a slot no context selects because `c0_` is
        // at least 1.
        for (uint8_t*& p : p_) p = tables_->order1;
    }
}

// h[4] and h[5] build on their previous values, so `h` must still hold the last byte's hashes.
void CmBitPredictor::contextHashes(uint32_t c, uint32_t c4, uint32_t h[6])
{
    h[0] = c << 8;
    h[2] = c4 * 768;
    h[3] = c4 * 5;
    h[1] = ((c4 & 0xffff) | 0x2b80000) << 5;
    h[4] = (h[4] * 352 + c * 13) & 0x3fffffff;
    // Letters hash alike in either case; any other byte restarts the word hash at 0.
    const uint32_t w = (c >= 'A' && c <= 'Z') ? c + 32 : c;
    h[5] = (w >= 'a' && w <= 'z') ? (h[5] + w) * 56 : 0;
}

void CmBitPredictor::build()
{
    tables_ = std::make_unique<Tables>(mem_);
    for (uint8_t*& p : p_) p = tables_->order1;
}

void CmBitPredictor::step(int y)
{
    Tables& t = *tables_;
    // Pointers that share a byte advance it once each, as the format does.
    for (uint8_t* p : p_) *p = next_state_table[*p].next[y];
    t.mixer.train(y);

    c0_ = 2 * c0_ + uint32_t(y);
    ++bitCount_;
    if (c0_ >= 256) {
        const uint32_t c = c0_ - 256;
        c4_ = (c4_ << 8) | c;
        contextHashes(c, c4_, h_);
        for (int i = 1; i < 6; ++i) p_[i] = t.hashTable.get(h_[i]) + 1;
        c0_ = 1;
        bitCount_ = 0;
    } else if (bitCount_ == 4) {
        for (int i = 1; i < 6; ++i) p_[i] = t.hashTable.get(h_[i] + c0_) + 1;
    } else {
        // From offset 1, the bits 1, 0, 1 lead to 3, 5 and 13; each prefix within a nibble gets
        // its own slot.
        const int move = (y + 1) << ((bitCount_ & 3) - 1);
        for (int i = 1; i < 6; ++i) p_[i] += move;
    }
    p_[0] = t.order1 + h_[0] + c0_;

    // One bit before a lookup, its context is one of two; fetching both
    // hides the table's cache misses behind this bit's work.
    if (bitCount_ == 3) {
        for (int i = 1; i < 6; ++i) {
            t.hashTable.prefetch(h_[i] + 2 * c0_);
            t.hashTable.prefetch(h_[i] + 2 * c0_ + 1);
        }
    } else if (bitCount_ == 7) {
        for (uint32_t c = 2 * c0_ - 256; c <= 2 * c0_ - 255; ++c) {
            // Works on a copy, since `h_` must not advance until the byte is known.
            uint32_t next[6] = {h_[0], h_[1], h_[2], h_[3], h_[4], h_[5]};
            contextHashes(c, (c4_ << 8) | c, next);
            for (int i = 1; i < 6; ++i) t.hashTable.prefetch(next[i]);
        }
    }

    const int32_t len = t.match.step(y, t.mixer);
    const uint32_t c1 = c4_ & 255;
    int s;
    if (len == 0)
        s = (*p_[1] != 0) + (*p_[2] != 0) + (*p_[3] != 0) + (*p_[4] != 0);
    else
        s = 5 + (len >= 8) + (len >= 12) + (len >= 16) + (len >= 32);
    // Sets 0 to 4 count nonzero states, 5 to 9 grade the match length: length 16 after byte 97
    // gives 8 + 10 * 3 = 38.
    t.mixer.select(s + 10 * int(c1 >> 5));

    for (int i = 0; i < 6; ++i) {
        // Training must precede `use`, which replaces the remembered entry.
        t.maps[i].train(y, 1023);
        t.mixer.add(logit_table[size_t(t.maps[i].use(*p_[i]))]);
    }

    const int32_t m = t.mixer.output();
    int32_t p = (m + 3 * t.q1.refine(m, c0_, y)) >> 2;
    // The index stays below 16384, the size of `q2`.
    p = (p + 3 * t.q2.refine(p, c0_ ^ (c1 << 6), y)) >> 2;
    pr = p;
    // Within a byte the next bit's second-stage context is one of two
    // neighbours; fetch them while the coder works.
    if (bitCount_ != 7) t.q2.prefetchPair((2 * c0_) ^ (c1 << 6));
}

} // namespace mirel
