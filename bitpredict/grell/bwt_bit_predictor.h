#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitpredict/common/logistic.h"

namespace grell {

// Probability of a 1 (16 bits) for each bit-history state.
class BitHistoryMap {
public:
    BitHistoryMap();
    // Trains the entry used last toward y, then looks up `state`; returns a
    // 12-bit probability.
    int32_t predict(uint8_t state, int y)
    {
        int32_t e = entries_[last_];
        e += ((y << 16) - e + 128) >> 8;
        entries_[last_] = uint16_t(e);
        last_ = state;
        return entries_[last_] >> 4;
    }
    uint16_t entry(int state) const { return entries_[state]; }

private:
    uint16_t entries_[256];
    int last_ = 0;
};

// Refines a probability in a context by interpolating 33 trained bins
// spread over the stretched domain.
class Refiner33 {
public:
    Refiner33(int32_t contexts, int rate);

    // Back to the bins as built.
    void reset();

    // Trains the two bins used last toward y, then interpolates p in cx.
    int32_t refine(int32_t p, uint32_t cx, int y)
    {
        const int32_t g = (y << 16) + (y << rate_) - 2 * y;
        bins_[last_] = uint16_t(bins_[last_] + ((g - bins_[last_]) >> rate_));
        bins_[last_ + 1] = uint16_t(bins_[last_ + 1] + ((g - bins_[last_ + 1]) >> rate_));
        const int32_t s = bitpredict::logit_table[size_t(p)];
        const int32_t w = s & 127;
        last_ = size_t(cx) * 33 + size_t((s + 2048) >> 7);
        return (bins_[last_] * (128 - w) + bins_[last_ + 1] * w) >> 11;
    }

    // Hints the cache about the rows of contexts cx and cx + 1.
    void prefetchPair(uint32_t cx) const
    {
        const char* row = reinterpret_cast<const char*>(bins_.data() + size_t(cx) * 33);
        __builtin_prefetch(row);
        __builtin_prefetch(row + 64);
        __builtin_prefetch(row + 128);
    }

    uint16_t bin(size_t i) const { return bins_[i]; }
    size_t lastIndex() const { return last_; }

private:
    std::vector<uint16_t> bins_;
    size_t last_ = 0;
    int rate_;
};

// grell's model: an order-0 bit history refined by six stages whose
// contexts add the previous bytes and the current run of equal bytes.
class BwtBitPredictor {
public:
    BwtBitPredictor();

    // Back to exactly the state of a freshly built model, keeping the
    // tables: one model can code input after input without paying for
    // megabytes of set-up each time.
    void reset();

    void update(int y);

    int32_t pr = 2048;

    // Read-only views for checking the model's bookkeeping.
    int32_t runCount() const { return runCount_; }
    int32_t runClass() const { return runClass_; }
    uint32_t lastBytes() const { return c4_; }
    const Refiner33& refiner(int i) const
    {
        // Members, not pointers into this object: a copy of the model (a
        // decoder's snapshot) must stay whole.
        static constexpr Refiner33 BwtBitPredictor::*kStages[6] = {
            &BwtBitPredictor::r1_, &BwtBitPredictor::r2_, &BwtBitPredictor::r3_,
            &BwtBitPredictor::r4_, &BwtBitPredictor::r5_, &BwtBitPredictor::r6_};
        return this->*kStages[i];
    }
    const BitHistoryMap& map() const { return map_; }
    uint8_t state(int i) const { return states_[i]; }

private:
    uint8_t states_[256] = {};
    int slot_ = 0;
    uint32_t c0_ = 1;
    int bitCount_ = 0;
    uint32_t c4_ = 0;
    int32_t runCount_ = 0;
    int32_t runClass_ = 0;
    BitHistoryMap map_;
    Refiner33 r1_, r2_, r3_, r4_, r5_, r6_;
};

} // namespace grell
