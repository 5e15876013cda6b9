#pragma once
// The table path of the pair-table members (Tambrel and the members built on
// it). The window's last two bytes, read as one 16-bit value, index the pair
// table: a pair that ends the pattern makes the window a candidate; an
// absent pair moves the window by m-1; any other pair lines up with its last
// place in the pattern. Internal to the search library.

#include "search/velantis_paths.h"

namespace vornax::detail {

enum class PairCase { AtPatternEnd, Inside };

// Candidate test shared by most members: the first word, then bytes 4..m-1.
struct FirstWordCandidate {
    const Byte* p;
    uint32_t m;
    uint32_t first;
    FirstWordCandidate(const Byte* pattern, uint32_t length)
        : p(pattern), m(length), first(load32(pattern)) {}
    bool operator()(const Byte* w) const
    {
        return load32(w) == first && bytesEqual(w + 4, p + 4, m - 4);
    }
};

// No refinement: the shift the pair table gives.
struct PlainShift {
    uint32_t operator()(uint32_t, PairCase, uint32_t shift) const { return shift; }
};

// Windows from 0 while k <= n-m-1 (the candidate shift reads t[k+m]), then
// the window at n-m if the loop lands on it. Refine(k, case, shift) may
// enlarge the shift of a pair that occurs in the pattern. Requires
// n > m >= 4.
template <typename Entry, bool FirstHit, typename Candidate, typename Refine>
const Byte* pairTableScan(const Byte* t, const Byte* p, uint32_t n, uint32_t m,
                          int64_t& hits, uint32_t& skips,
                          const Candidate& candidate, const Refine& refine)
{
    int32_t lastByte[256], nextByte[256];
    Entry pairs[65536];
    buildLastByteShift(lastByte, p, m);
    buildNextByteShift(nextByte, p, m);
    buildPairTable(pairs, p, m);
    const uint32_t atEnd = m - 2, absent = m - 1;
    uint32_t k = 0;
    for (; k < n - m; ++skips) {
        uint32_t x = pairs[load16(t + k + m - 2)];
        // Most windows of a text end in a pair the pattern lacks. A loop of
        // their own lets the processor run ahead on the predicted m-1
        // instead of waiting for each table load; the windows and their
        // count stay the same. No refinement enlarges m-1.
        while (x == absent) {
            ++skips;
            k += m - 1;
            if (k >= n - m)
                break;
            x = pairs[load16(t + k + m - 2)];
        }
        if (x == absent)
            break;
        uint32_t shift;
        PairCase which;
        if (x == atEnd) {
            if (candidate(t + k)) {
                if constexpr (FirstHit)
                    return t + k;
                ++hits;
            }
            shift = uint32_t(std::max(lastByte[t[k + m - 1]], nextByte[t[k + m]]));
            which = PairCase::AtPatternEnd;
        } else {
            shift = m - 2 - x;
            which = PairCase::Inside;
        }
        k += refine(k, which, shift);
    }
    if (k == n - m) {
        ++skips;
        if (candidate(t + k)) {
            if constexpr (FirstHit)
                return t + k;
            ++hits;
        }
    }
    return nullptr;
}

// Counting table path with the skip report, choosing the entry width.
template <typename Candidate, typename Refine>
void countPairTablePath(const Byte* t, const Byte* p, uint32_t n, uint32_t m, int64_t& hits,
                        const Candidate& candidate, const Refine& refine)
{
    uint32_t skips = 0;
    if (m >= kWidePairTableFrom)
        pairTableScan<uint16_t, false>(t, p, n, m, hits, skips, candidate, refine);
    else
        pairTableScan<uint8_t, false>(t, p, n, m, hits, skips, candidate, refine);
    reportSkips(n, skips);
}

} // namespace vornax::detail
