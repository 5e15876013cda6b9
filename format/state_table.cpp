#include "format/state_table.h"

#include <cstring>

namespace libtesk {

namespace {

// The largest pair total that has a state: (48, 1) and (1, 48).
constexpr int kMaxTotal = 49;

} // namespace

int BitHistoryTable::stateCount(int zeros, int ones)
{
    static const int bound[6] = {20, 48, 15, 8, 6, 5};
    const int x = zeros > ones ? zeros : ones;
    const int y = zeros > ones ? ones : zeros;
    if (x < 0 || y < 0 || y > 5 || x > bound[y])
        return 0;
    if (y == 0 || x + y > 17)
        return 1;
    return 2;
}

int BitHistoryTable::discount(int n)
{
    static const int thresholds[7] = {1, 2, 3, 4, 5, 7, 8};
    int reached = 0;
    for (int t : thresholds)
        reached += n >= t;
    return reached;
}

void BitHistoryTable::nextState(int& zeros, int& ones, int bit)
{
    // The shrinking works on whichever count led before this bit.
    const bool zerosLed = zeros >= ones;
    if (bit != 0) {
        ++ones;
        zeros = discount(zeros);
    } else {
        ++zeros;
        ones = discount(ones);
    }
    int& larger = zerosLed ? zeros : ones;
    int& smaller = zerosLed ? ones : zeros;
    while (stateCount(zeros, ones) == 0) {
        if (smaller < 2) {
            --larger;
        } else {
            larger = (larger * (smaller - 1) + smaller / 2) / smaller;
            --smaller;
        }
    }
}

BitHistoryTable::BitHistoryTable()
{
    std::memset(entries, 0, sizeof entries);

    // First state number of every pair, numbered by increasing total and,
    // within a total, by increasing ones.
    int first[kMaxTotal + 1][kMaxTotal + 1];
    int number = 0;
    for (int total = 0; total <= kMaxTotal; ++total) {
        for (int ones = 0; ones <= total; ++ones) {
            const int zeros = total - ones;
            first[zeros][ones] = number;
            number += stateCount(zeros, ones);
        }
    }

    for (int total = 0; total <= kMaxTotal; ++total) {
        for (int ones = 0; ones <= total; ++ones) {
            const int zeros = total - ones;
            const int count = stateCount(zeros, ones);
            if (count == 0)
                continue;
            int z0 = zeros, o0 = ones;
            nextState(z0, o0, 0);
            int z1 = zeros, o1 = ones;
            nextState(z1, o1, 1);
            // A pair with two states records the last bit: a 0 leads to its
            // first state, a 1 to its last.
            const int after0 = first[z0][o0];
            const int after1 = first[z1][o1] + stateCount(z1, o1) - 1;
            for (int k = 0; k < count; ++k) {
                uint8_t* entry = &entries[(first[zeros][ones] + k) * 4];
                entry[0] = static_cast<uint8_t>(after0);
                entry[1] = static_cast<uint8_t>(after1);
                entry[2] = static_cast<uint8_t>(zeros);
                entry[3] = static_cast<uint8_t>(ones);
            }
        }
    }
}

} // namespace libtesk
