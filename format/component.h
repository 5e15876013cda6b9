#pragma once
// One predictor component's state. What each counter and table holds depends
// on the component's type; the predictor sets them up per block.

#include <cstdint>

#include "format/streams.h"

namespace libtesk {

// The type byte of a component record.
enum ComponentType {
    CONST = 1,
    CM = 2,
    ICM = 3,
    MATCH = 4,
    AVG = 5,
    MIX2 = 6,
    MIX = 7,
    ISSE = 8,
    SSE = 9,
};

struct Component {
    Component() = default;
    ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Counters to 0 and every table freed, ready for the next block.
    void reset();

    uint64_t limit = 0;
    uint64_t context = 0;
    uint64_t length = 0;
    uint64_t offset = 0;
    uint64_t aux = 0;
    Array<uint32_t> cells;
    Array<uint8_t> bytes;
    Array<uint16_t> weights16;
};

} // namespace libtesk
