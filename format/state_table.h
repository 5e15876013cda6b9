#pragma once
// The bit-history states that ICM and ISSE components keep per context: an
// approximate count of zeros and ones, with older evidence discounted when
// the opposite bit turns up, and for small counts the last bit as well.
// Nothing of the table is stored; the constructor derives it from the rules.

#include <cstdint>

namespace libtesk {

class BitHistoryTable {
public:
    BitHistoryTable();

    // Bytes of entry s: 0 the successor after a 0 bit, 1 after a 1 bit,
    // 2 the count of zeros, 3 the count of ones. The generated predictor
    // indexes the table as 4 * state + bit, so the layout is fixed.
    uint8_t next(int state, int bit) const { return entries[state * 4 + bit]; }
    uint8_t zeros(int state) const { return entries[state * 4 + 2]; }
    uint8_t ones(int state) const { return entries[state * 4 + 3]; }

    // How many states the pair (zeros, ones) gets: 0, 1 or 2.
    static int stateCount(int zeros, int ones);
    // The count that remains of n when the opposite bit arrives.
    static int discount(int n);
    // Moves the pair on by one bit, shrinking it until it has a state.
    static void nextState(int& zeros, int& ones, int bit);

    uint8_t entries[1024];
};

} // namespace libtesk
