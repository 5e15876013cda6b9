#include "bitpredict/mirel/match_predictor.h"

#include "bitpredict/common/logistic.h"

namespace mirel {

void MatchPredictor::extend()
{
    while (len_ < kMaxLength) {
        const uint32_t q = (mp_ - uint32_t(len_) - 1) & historyMask_;
        const uint32_t r = (pos_ - uint32_t(len_) - 1) & historyMask_;
        if (q == pos_ || history_[q] != history_[r]) break;
        ++len_;
    }
}

int32_t MatchPredictor::step(int y, WeightMixer& mixer)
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
