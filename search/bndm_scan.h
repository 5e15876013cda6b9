#pragma once
// Backward nondeterministic DAWG matching over one machine word. D holds,
// for the bytes read so far from the window's end, the pattern places where
// they occur together; the window moves to the last place where a pattern
// prefix could begin. Patterns longer than the word are matched by their
// first word-width bytes and the rest is compared at each candidate, so
// every length counts right. Internal to the search library.

#include "search/velantis_paths.h"

#include <climits>

namespace vornax::detail {

// Requires 1 <= m <= n.
template <typename Word, bool FirstHit>
const Byte* bndmScan(const Byte* t, const Byte* p, uint32_t n, uint32_t m, int64_t& hits,
                     uint32_t& skips)
{
    constexpr uint32_t kBits = sizeof(Word) * CHAR_BIT;
    const uint32_t width = m < kBits ? m : kBits;
    Word masks[256] = {};
    for (uint32_t i = 0; i < width; ++i)
        masks[p[i]] |= Word(1) << (width - 1 - i);
    for (uint32_t k = 0; k <= n - m; ++skips) {
        Word d = masks[t[k + width - 1]];
        uint32_t j = width;
        while (d != 0) {
            if (j == 1) {
                if (bytesEqual(t + k + width, p + width, m - width)) {
                    if constexpr (FirstHit)
                        return t + k;
                    ++hits;
                }
                break;
            }
            --j;
            d = Word(d << 1) & masks[t[k + j - 1]];
        }
        k += j;
    }
    return nullptr;
}

} // namespace vornax::detail
