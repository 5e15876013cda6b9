#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitpredict/common/logistic.h"
#include "bitpredict/common/repeated_rows.h"
#include "bitpredict/mirel/adaptive_state_map.h"

namespace mirel {

// Adjusts a probability in a small context by interpolating between 24
// adaptive points spread evenly over the stretched domain.
class Refiner24 {
public:
    explicit Refiner24(size_t contexts) : t_(contexts * 24) { reset(); }

    // Back to the points as built: every context starts on the same line.
    void reset()
    {
        for (int32_t j = 0; j < 24; ++j)
            t_[size_t(j)] = (uint32_t(bitpredict::logistic(((j * 8192 + 4096) / 48) - 2048)) << 20) | 6;
        bitpredict::repeatFirstRow(t_.data(), 24, t_.size() / 24);
        last_ = 0;
    }

    int32_t refine(int32_t p, uint32_t cx, int y)
    {
        trainEntry(t_[last_], y, 255);
        const uint32_t s = uint32_t(bitpredict::logit_table[size_t(p)] + 2048) * 23;
        const size_t lo = size_t(cx) * 24 + (s >> 12);
        const uint32_t w = s & 4095;
        last_ = lo + (w >> 11);
        return int32_t(((4096 - w) * (t_[lo] >> 13) + w * (t_[lo + 1] >> 13)) >> 19);
    }

    // Hints the cache about the entries of contexts cx and cx ^ 1.
    void prefetchPair(uint32_t cx) const
    {
        const char* row = reinterpret_cast<const char*>(t_.data() + size_t(cx & ~1u) * 24);
        for (int line = 0; line < 192; line += 64) __builtin_prefetch(row + line);
    }

    uint32_t entry(size_t i) const { return t_[i]; }

private:
    std::vector<uint32_t> t_;
    size_t last_ = 0;
};

} // namespace mirel
