#pragma once
// Length of a candidate match whose first 3 bytes are known to agree.

#include <cstddef>
#include <cstdint>

#include "fastarc/codec/byte_access.h"

namespace falvex::detail {

// Common length of the strings at earlier and current, at least 3, capped at
// limit (>= 7 wherever a match may start). Reads nothing at or beyond
// current + limit, which keeps it inside the input.
inline size_t match_length(const uint8_t* earlier, const uint8_t* current, size_t limit) {
    if (earlier[3] != current[3]) return 3;
    size_t n = 4;
    while (n + 8 <= limit) {
        uint64_t diff = load64(earlier + n) ^ load64(current + n);
        if (diff != 0) return n + static_cast<size_t>(__builtin_ctzll(diff)) / 8;
        n += 8;
    }
    while (n < limit && earlier[n] == current[n]) ++n;
    return n;
}

} // namespace falvex::detail
