// The first-hit searchers of the line-by-line test. Three of them treat the
// line as a zero-terminated string; the others stop at the line length.

#include "search/velantis_paths.h"

namespace vornax {

using namespace detail;

// Tries every start in turn. The line's closing zero can't equal a nonzero pattern byte, so the
// inner loop stops there and reads nothing past it.
const Byte* strstr_Microsoft(const Byte* line, const Byte* pattern, uint32_t, uint32_t)
{
    if (*pattern == 0)
        return line;
    for (const Byte* start = line; *start; ++start) {
        const Byte* s = start;
        const Byte* q = pattern;
        while (*q && *s == *q) {
            ++s;
            ++q;
        }
        if (*q == 0)
            return start;
    }
    return nullptr;
}

const Byte* strstr_GNU_C_Library(const Byte* line, const Byte* pattern, uint32_t, uint32_t)
{
    const Byte b = pattern[0];
    if (b == 0)
        return line;
    const Byte* h = line;
    for (;;) {
        // Find the next b, two bytes per step; a zero byte ends the search.
        for (;;) {
            if (h[0] == b)
                break;
            if (h[0] == 0)
                return nullptr;
            // h[0] is known to be nonzero here, so h[1] is at worst the terminator. The step of
            // two below is taken only once both bytes have proved nonzero.
            if (h[1] == b) {
                ++h;
                break;
            }
            if (h[1] == 0)
                return nullptr;
            h += 2;
        }
        const Byte c = pattern[1];
        if (c == 0)
            return h;
        if (h[1] == c) {
            // Compare the rest two bytes per step; the pattern's zero ends it.
            const Byte* s = h + 2;
            const Byte* q = pattern + 2;
            for (;;) {
                if (q[0] == 0)
                    return h;
                if (s[0] != q[0])
                    break;
                if (q[1] == 0)
                    return h;
                if (s[1] != q[1])
                    break;
                s += 2;
                q += 2;
            }
        }
        // Moves on by one only, so overlapping starts are kept: for "ab" in "aab" the first a
        // fails on its second byte and the next one matches.
        ++h;
    }
}

const Byte* Velantis_Doublet(const Byte* line, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0 || m > n)
        return nullptr;
    const Byte p0 = p[0];
    for (uint32_t k = 0; k + m <= n; ++k) {
        if (line[k] != p0)
            continue;
        // Must come before the line below, where m - 2 would wrap around for a one-byte pattern.
        if (m == 1)
            return line + k;
        if (line[k + 1] == p[1] && bytesEqual(line + k + 2, p + 2, m - 2))
            return line + k;
    }
    return nullptr;
}

// The lambda runs only for m >= 4 and n > 960 with m <= n, so neither n - m nor m - 2 can wrap.
const Byte* Velantis_Quadruplet(const Byte* line, const Byte* p, uint32_t n, uint32_t m)
{
    return firstHitWithFastPaths(line, p, n, m, [&]() -> const Byte* {
        int32_t lastByte[256];
        buildLastByteShift(lastByte, p, m);
        const Byte p0 = p[0], last = p[m - 1];
        for (uint32_t k = 0; k <= n - m;) {
            const Byte c = line[k + m - 1];
            if (c == last && line[k] == p0 && bytesEqual(line + k + 1, p + 1, m - 2))
                return line + k;
            // The shift is at least 1, so the loop always advances. For the pattern "abcb", a
            // window ending in b moves by 2, which puts the earlier b under it; a byte not in the
            // pattern moves it by the full 4.
            k += lastByte[c];
        }
        return nullptr;
    });
}

const Byte* Velantis_Quadruplet_8Triplet(const Byte* line, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0 || m > n)
        return nullptr;
    int64_t unused = 0;
    if (m <= 3)
        return shortPatternScan<true, true>(line, p, n, m, unused);
    // Used for every line length, without the 960-byte limit the other members put on this scan,
    // so no table is ever built.
    return shortTextScan<true>(line, p, n, m, unused);
}

const Byte* Velantis_Tovin_8Triplet(const Byte* line, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0 || m > n)
        return nullptr;
    if (m <= 3) {
        int64_t unused = 0;
        return shortPatternScan<true, true>(line, p, n, m, unused);
    }
    // The scan isn't given n: it ends at the first zero byte. A zero inside the line hides later
    // matches, and the line needs one at its end to keep hits within it.
    return rollingScan(line, p, m);
}

} // namespace vornax
