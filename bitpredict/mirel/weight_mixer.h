#pragma once
#include <cstdint>

#include "bitpredict/common/logistic.h"

namespace mirel {

// Combines seven stretched probabilities with one of 80 weight sets.
// Sums wrap in 32 bits as the format's arithmetic does.
class WeightMixer {
public:
    static constexpr int kInputs = 7;
    static constexpr int kSets = 80;

    // Back to the state as built: every weight 0.
    void reset() { *this = WeightMixer(); }

    void add(int32_t x) { inputs_[count_++] = x; }
    void select(int set) { selected_ = set; }

    int32_t output()
    {
        const int32_t* w = weights_[selected_];
        uint32_t dot = 0;
        for (int i = 0; i < kInputs; ++i) dot += uint32_t(inputs_[i]) * uint32_t(w[i]);
        pr_ = bitpredict::logistic(int32_t(dot) >> 16);
        return pr_;
    }

    // Moves the selected set toward y by the last output's error.
    void train(int y)
    {
        const int32_t err = ((y << 12) - pr_) * 7;
        int32_t* w = weights_[selected_];
        for (int i = 0; i < kInputs; ++i) w[i] = int32_t(uint32_t(w[i]) + uint32_t((inputs_[i] * err + 32768) >> 16));
        count_ = 0;
    }

    int32_t weight(int set, int i) const { return weights_[set][i]; }
    int selected() const { return selected_; }
    int inputCount() const { return count_; }
    int32_t input(int i) const { return inputs_[i]; }

private:
    int32_t inputs_[kInputs] = {};
    int count_ = 0;
    int32_t weights_[kSets][kInputs] = {};
    int selected_ = 0;
    int32_t pr_ = 2048;
};

} // namespace mirel
