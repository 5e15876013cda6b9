#pragma once
// Finding the next place where one byte occurs, sixteen places per step.
// Two-Way, after a mismatch on its first byte, passes over the windows that
// cannot go further this way; which windows it counts stays the same.
// Internal to the search library.

#include "search/searchers.h"

#include <cstdint>
#include <emmintrin.h>

namespace vornax::detail {

// First j in [from, last] with base[j] == c, else last + 1. Reads only
// base[from..last].
inline int64_t nextByteAt(const Byte* base, int64_t from, int64_t last, Byte c)
{
    const __m128i wanted = _mm_set1_epi8(char(c));
    int64_t j = from;
    for (; j + 15 <= last; j += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + j));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        if (mask)
            return j + __builtin_ctz(mask);
    }
    while (j <= last && base[j] != c)
        ++j;
    return j;
}

} // namespace vornax::detail
