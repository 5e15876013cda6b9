/*
 * Counts backwards how many bytes before the match candidate equal the newest ones in the history
 * ring.
 */
#include "bitpredict/mirel/match_predictor.h"

#include "bitpredict/common/logistic.h"

namespace mirel {

void MatchPredictor::extend()
{
    while (len_ < kMaxLength) {
        const uint32_t q = (mp_ - uint32_t(len_) - 1) & historyMask_;
        const uint32_t r = (pos_ - uint32_t(len_) - 1) & historyMask_;
        // pos_ is the next byte to be overwritten, so the comparison stops there.
        if (q == pos_ || history_[q] != history_[r]) break;
        ++len_;
    }
}

} // namespace mirel
