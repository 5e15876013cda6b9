#pragma once
// Finding the next place where one byte, or a pair of bytes, occurs, sixteen
// places per step. The scanners that look at every window (brute force,
// Two-Way after a mismatch on its first byte) pass over the windows that
// cannot go further this way; which windows they count stays the same.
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

// First j in [from, last] with base[j] == c0 and base[j+1] == c1, else
// last + 1. Reads only base[from..last+1].
inline int64_t nextPairAt(const Byte* base, int64_t from, int64_t last, Byte c0, Byte c1)
{
    const __m128i first = _mm_set1_epi8(char(c0)), second = _mm_set1_epi8(char(c1));
    int64_t j = from;
    for (; j + 15 <= last; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + j + 1));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        if (mask)
            return j + __builtin_ctz(mask);
    }
    while (j <= last && !(base[j] == c0 && base[j + 1] == c1))
        ++j;
    return j;
}

} // namespace vornax::detail
