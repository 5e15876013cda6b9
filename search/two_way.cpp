// Crochemore-Perrin two-way matching. The pattern is cut at a critical
// position; the right part is matched first, left to right, then the left
// part right to left. A periodic pattern remembers the prefix already known
// to match, so overlapping occurrences cost no rescanning.

#include "search/byte_scan.h"
#include "search/search_counters.h"
#include "search/searchers.h"

#include <algorithm>
#include <cstring>

namespace vornax {

namespace {

struct Suffix {
    int64_t start; // ms: the maximal suffix begins at start + 1
    int64_t period;
};

// Maximal suffix of x under the byte order taken as signed 8-bit values,
// or under the reversed order.
Suffix maximalSuffix(const Byte* x, int64_t m, bool reversed)
{
    int64_t ms = -1, j = 0, k = 1, p = 1;
    while (j + k < m) {
        const auto a = static_cast<signed char>(x[j + k]);
        const auto b = static_cast<signed char>(x[ms + k]);
        if (reversed ? a > b : a < b) {
            j += k;
            k = 1;
            p = j - ms;
        } else if (a == b) {
            if (k == p) {
                j += p;
                k = 1;
            } else {
                ++k;
            }
        } else {
            ms = j;
            j = ms + 1;
            k = 1;
            p = 1;
        }
    }
    return {ms, p};
}

// A window whose byte at ell + 1 differs from the pattern's is one window
// and a move by one; runs of them are counted without visiting each.
// Returns the next window from j whose byte there matches (or last + 1).
int64_t skipFirstByteMismatches(const Byte* y, const Byte* x, int64_t last, int64_t ell, int64_t j,
                                uint32_t& skips)
{
    const int64_t next = detail::nextByteAt(y + ell + 1, j, last, x[ell + 1]);
    skips += uint32_t(next - j);
    return next;
}

} // namespace

int Two_Way(const Byte* y, const Byte* x, uint32_t n, uint32_t m)
{
    if (m == 0)
        return 0;
    const int64_t yn = n, xm = m;
    const Suffix direct = maximalSuffix(x, xm, false);
    const Suffix reversed = maximalSuffix(x, xm, true);
    const Suffix cut = direct.start > reversed.start ? direct : reversed;
    const int64_t ell = cut.start;
    int64_t per = cut.period;

    int64_t hits = 0;
    uint32_t skips = 0;
    if (std::memcmp(x, x + per, size_t(ell + 1)) == 0) {
        int64_t j = 0, memory = -1;
        while (j <= yn - xm) {
            if (memory < 0) {
                j = skipFirstByteMismatches(y, x, yn - xm, ell, j, skips);
                if (j > yn - xm)
                    break;
            }
            ++skips;
            int64_t i = std::max(ell, memory) + 1;
            while (i < xm && x[i] == y[i + j])
                ++i;
            if (i >= xm) {
                i = ell;
                while (i > memory && x[i] == y[i + j])
                    --i;
                if (i <= memory)
                    ++hits;
                j += per;
                memory = xm - per - 1;
            } else {
                j += i - ell;
                memory = -1;
            }
        }
    } else {
        per = std::max(ell + 1, xm - ell - 1) + 1;
        int64_t j = 0;
        while (j <= yn - xm) {
            j = skipFirstByteMismatches(y, x, yn - xm, ell, j, skips);
            if (j > yn - xm)
                break;
            ++skips;
            int64_t i = ell + 1;
            while (i < xm && x[i] == y[i + j])
                ++i;
            if (i >= xm) {
                i = ell;
                while (i >= 0 && x[i] == y[i + j])
                    --i;
                if (i < 0)
                    ++hits;
                j += per;
            } else {
                j += i - ell;
            }
        }
    }
    Search_Hits += hits;
    reportSkips(n, skips);
    return 0;
}

} // namespace vornax
