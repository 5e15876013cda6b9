#pragma once
#include <cstdint>

#include "bitpredict/common/logistic.h"
#include "bitpredict/mirel/adaptive_state_map.h"
#include "bitpredict/mirel/weight_mixer.h"

namespace mirel {

// Finds the latest earlier occurrence of the current context in a ring of
// the data and predicts the bit that followed it.
class MatchPredictor {
public:
    static constexpr int32_t kMaxLength = 62;

    // `history` (mem/2 bytes) and `index` (mem/8 entries) must be
    // zero-filled and outlive the predictor.
    MatchPredictor(uint32_t mem, uint8_t* history, int32_t* index)
        : history_(history), index_(index), historyMask_(mem / 2 - 1), indexMask_(mem / 8 - 1), map_(56 * 256)
    {
    }

    // Back to the state as built; the caller zero-fills the history and
    // the index again.
    void reset()
    {
        pos_ = mp_ = 0;
        len_ = 0;
        h1_ = h2_ = 0;
        c0_ = 1;
        bitCount_ = 0;
        map_.reset();
    }

    // Advances with bit y, gives the mixer its input, returns the length.
    int32_t step(int y, WeightMixer& mixer);

    int32_t length() const { return len_; }
    uint32_t position() const { return pos_; }
    uint32_t matchPosition() const { return mp_; }
    const AdaptiveStateMap& map() const { return map_; }

private:
    void extend();

    uint8_t* history_;
    int32_t* index_;
    uint32_t historyMask_;
    uint32_t indexMask_;
    uint32_t pos_ = 0;
    uint32_t mp_ = 0;
    int32_t len_ = 0;
    uint32_t h1_ = 0, h2_ = 0;
    uint32_t c0_ = 1;
    int bitCount_ = 0;
    AdaptiveStateMap map_;
};

// Inline: it runs once per bit inside the model's update.
inline int32_t MatchPredictor::step(int y, WeightMixer& mixer)
{
    ++bitCount_;
    c0_ = 2 * c0_ + uint32_t(y);
    if (bitCount_ == 8) {
        bitCount_ = 0;
        h1_ = (h1_ * 24 + c0_) & indexMask_;
        h2_ = (h2_ * 160 + c0_) & indexMask_;
        __builtin_prefetch(index_ + h1_);
        __builtin_prefetch(index_ + h2_);
        history_[pos_] = uint8_t(c0_ - 256);
        c0_ = 1;
        pos_ = (pos_ + 1) & historyMask_;
        if (len_ > 0) {
            mp_ = (mp_ + 1) & historyMask_;
            if (len_ < kMaxLength) ++len_;
        } else {
            mp_ = uint32_t(index_[h1_]) & historyMask_;
            if (mp_ != pos_) extend();
        }
        if (len_ < 2) {
            len_ = 0;
            mp_ = uint32_t(index_[h2_]) & historyMask_;
            if (mp_ != pos_) extend();
        }
    }

    uint32_t cx = c0_;
    if (len_ > 0) {
        const uint32_t b = history_[mp_];
        if (((b + 256) >> (8 - bitCount_)) == c0_) {
            const uint32_t e = (b >> (7 - bitCount_)) & 1;
            const uint32_t c1 = history_[(pos_ - 1) & historyMask_];
            const uint32_t len = uint32_t(len_);
            cx = (len < 16 ? 2 * len + e : 2 * (len >> 2) + e + 24) * 256 + c1;
        } else {
            len_ = 0;
        }
    }
    map_.train(y, 1023);
    mixer.add(bitpredict::logit_table[size_t(map_.use(cx))]);

    if (bitCount_ == 0) {
        index_[h1_] = int32_t(pos_);
        index_[h2_] = int32_t(pos_);
    }
    return len_;
}

} // namespace mirel
