#pragma once
// Where each level lays its tables inside the caller's state area: from the
// area's address with the low 3 bits cleared, plus 8, so the tables are
// 8-byte aligned whatever address the caller hands in.

#include <cstddef>
#include <cstdint>

#include "fastarc/codec/falvex.h"

namespace falvex::detail {

inline unsigned char* table_base(CompressState& state) {
    uintptr_t address = reinterpret_cast<uintptr_t>(state.area);
    uintptr_t base = (address & ~uintptr_t{7}) + 8;
    return state.area + (base - address);
}

// Positions are 32-bit; counters are one byte each and follow the positions.
template <size_t Positions, size_t Counters>
struct TableLayout {
    static constexpr size_t kPositionBytes = Positions * sizeof(uint32_t);
    static constexpr size_t kBytes = kPositionBytes + Counters;
    // The base skips up to 8 bytes of the area.
    static_assert(kBytes + 8 <= FVX_STATE_SIZE, "tables must fit the state area");

    static uint32_t* positions(CompressState& state) {
        return reinterpret_cast<uint32_t*>(table_base(state));
    }
    static uint8_t* counters(CompressState& state) { return table_base(state) + kPositionBytes; }
};

} // namespace falvex::detail
