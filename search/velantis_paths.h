#pragma once
// Pieces the Velantis searchers share: little-endian loads, the per-call
// skip tables, and the two fast paths every member takes before its own
// table path (patterns of 1 to 3 bytes, texts of at most 960 bytes).
// Internal to the search library.

#include "search/search_counters.h"
#include "search/searchers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vornax::detail {

// Texts up to this length take the short-text path; longer ones pay for
// building the tables.
constexpr uint32_t kShortTextLimit = 960;

inline uint16_t load16(const Byte* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t load32(const Byte* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint64_t load64(const Byte* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }

inline bool bytesEqual(const Byte* a, const Byte* b, uint32_t count)
{
    return count == 0 || std::memcmp(a, b, count) == 0;
}

// Shift that puts the pattern's last occurrence of the window's last byte
// (among p[0..m-2]) under it.
inline void buildLastByteShift(int32_t table[256], const Byte* p, uint32_t m)
{
    std::fill_n(table, 256, int32_t(m));
    for (uint32_t i = 0; i + 1 < m; ++i)
        table[p[i]] = int32_t(m - 1 - i);
}

// Shift keyed by the byte just past the window.
inline void buildNextByteShift(int32_t table[256], const Byte* p, uint32_t m)
{
    std::fill_n(table, 256, int32_t(m + 1));
    for (uint32_t i = 0; i < m; ++i)
        table[p[i]] = int32_t(m - i);
}

// Last position of every byte pair of the pattern, indexed by the pair's
// 16-bit little-endian value; m-1 where the pair is absent. 8-bit entries
// hold positions only for patterns up to 257 bytes, so longer patterns use
// 16-bit entries.
template <typename Entry>
void buildPairTable(Entry* table, const Byte* p, uint32_t m)
{
    std::fill_n(table, 65536, Entry(m - 1));
    for (uint32_t i = 0; i + 1 < m; ++i)
        table[p[i] + 256u * p[i + 1]] = Entry(i);
}

// Patterns from this length need 16-bit pair-table entries.
constexpr uint32_t kWidePairTableFrom = 258;

// Patterns of 1 to 3 bytes, m <= n. The two-byte key holds the first and
// last pattern byte. ThreeWay lets a failed 3-byte window move on by 3 when
// neither of its last two bytes can start the pattern.
template <bool FirstHit, bool ThreeWay>
const Byte* shortPatternScan(const Byte* t, const Byte* p, uint32_t n, uint32_t m, int64_t& hits)
{
    const Byte p0 = p[0];
    if (m == 1) {
        const Byte* end = t + n;
        for (const Byte* q = t; q < end; ++q) {
            q = static_cast<const Byte*>(std::memchr(q, p0, size_t(end - q)));
            if (!q)
                break;
            if constexpr (FirstHit)
                return q;
            ++hits;
        }
        return nullptr;
    }
    const uint32_t key = p0 * 256u + p[m - 1];
    uint32_t k = 0;
    if (m == 2) {
        while (k + 2 <= n) {
            if (t[k] * 256u + t[k + 1] == key) {
                if constexpr (FirstHit)
                    return t + k;
                ++hits;
            }
            k += (t[k + 1] == p0) ? 1 : 2;
        }
        return nullptr;
    }
    const Byte p1 = p[1];
    while (k + 3 <= n) {
        if (t[k] * 256u + t[k + 2] == key && t[k + 1] == p1) {
            if constexpr (FirstHit)
                return t + k;
            ++hits;
        }
        if (t[k + 1] == p0)
            k += 1;
        else if (ThreeWay && t[k + 2] == p0)
            k += 2;
        else
            k += ThreeWay ? 3 : 2;
    }
    return nullptr;
}

// Texts of at most 960 bytes, m >= 4, m <= n: too short to repay a table.
// After a candidate the window moves past the leading run of matched bytes
// that cannot start the pattern; otherwise to the next byte equal to p[0]
// within the first word.
template <bool FirstHit>
const Byte* shortTextScan(const Byte* t, const Byte* p, uint32_t n, uint32_t m, int64_t& hits)
{
    const uint32_t first = load32(p);
    const Byte p0 = p[0];
    uint32_t k = 0;
    while (k + m <= n) {
        if (load32(t + k) == first) {
            uint32_t advance = 0;
            bool inRun = true;
            uint32_t j = 1;
            for (; j < m; ++j) {
                const Byte b = t[k + j];
                if (b != p[j])
                    break;
                if (inRun) {
                    if (b != p0)
                        ++advance;
                    else
                        inRun = false;
                }
            }
            if (j == m) {
                if constexpr (FirstHit)
                    return t + k;
                ++hits;
            }
            k += advance + 1;
        } else if (t[k + 1] == p0) {
            k += 1;
        } else if (t[k + 2] == p0) {
            k += 2;
        } else if (t[k + 3] == p0) {
            k += 3;
        } else {
            k += 4;
        }
    }
    return nullptr;
}

// Scans a zero-terminated text keeping its last four bytes in one value,
// oldest byte on top; m >= 4. The length plays no part: the scan ends at the
// first zero byte. The tail is compared byte by byte so that, with a pattern
// free of zero bytes, nothing past that zero byte is read.
inline const Byte* rollingScan(const Byte* t, const Byte* p, uint32_t m)
{
    const uint32_t wanted = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                            (uint32_t(p[2]) << 8) | p[3];
    uint32_t value = 0;
    for (const Byte* q = t; *q; ++q) {
        value = (value << 8) | *q;
        // Before four bytes are in, the value's top bytes are the zeros it
        // started with, not text.
        if (value != wanted || q - t < 3)
            continue;
        uint32_t i = 4;
        while (i < m && q[i - 3] == p[i])
            ++i;
        if (i == m)
            return q - 3;
    }
    return nullptr;
}

// The entry every counting member shares: nothing for a pattern longer than
// the text, the two fast paths, then the member's own table path.
template <bool ThreeWay, typename TablePath>
int countWithFastPaths(const Byte* t, const Byte* p, uint32_t n, uint32_t m, TablePath tablePath)
{
    if (m == 0 || m > n)
        return 0;
    int64_t hits = 0;
    if (m <= 3)
        shortPatternScan<false, ThreeWay>(t, p, n, m, hits);
    else if (n <= kShortTextLimit)
        shortTextScan<false>(t, p, n, m, hits);
    else
        tablePath(hits);
    Search_Hits += hits;
    return 0;
}

// The same entry for the first-hit forms: the first occurrence, or null.
template <typename TablePath>
const Byte* firstHitWithFastPaths(const Byte* t, const Byte* p, uint32_t n, uint32_t m, TablePath tablePath)
{
    if (m == 0 || m > n)
        return nullptr;
    int64_t unused = 0;
    if (m <= 3)
        return shortPatternScan<true, false>(t, p, n, m, unused);
    if (n <= kShortTextLimit)
        return shortTextScan<true>(t, p, n, m, unused);
    return tablePath();
}

} // namespace vornax::detail
