#pragma once
#include <cstdint>

namespace bitpredict {

// One bit-history state: where a 0 or a 1 leads, and how many zeros and ones
// the state stands for (grell seeds its probability map from the counts).
struct BitHistoryState {
    uint8_t next[2];
    uint8_t zeros;
    uint8_t ones;
};

// State 0 is the empty history; states 253..255 are never reached.
extern const BitHistoryState next_state_table[256];

inline uint8_t nextState(uint8_t state, int bit)
{
    return next_state_table[state].next[bit];
}

} // namespace bitpredict
