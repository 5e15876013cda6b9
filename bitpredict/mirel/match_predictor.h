#pragma once
#include <cstdint>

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

} // namespace mirel
