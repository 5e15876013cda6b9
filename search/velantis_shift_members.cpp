// The Velantis members whose table path uses only one-byte shift tables.

#include "search/velantis_paths.h"

namespace vornax {

using namespace detail;

namespace {

// Candidate test of the members below: the first word, then bytes 4..m-1.
inline bool windowMatches(const Byte* w, const Byte* p, uint32_t first, uint32_t m)
{
    return load32(w) == first && bytesEqual(w + 4, p + 4, m - 4);
}

// The table path of Velantis_Quadruplet_7, shared with its first-hit line
// form: windows up to n-m, each moved by the last-byte shift.
template <bool FirstHit>
const Byte* quadruplet7TablePath(const Byte* t, const Byte* p, uint32_t n, uint32_t m,
                                 int64_t& hits, uint32_t& skips)
{
    int32_t lastByte[256];
    buildLastByteShift(lastByte, p, m);
    const uint32_t first = load32(p);
    for (uint32_t k = 0; k <= n - m; ++skips) {
        if (windowMatches(t + k, p, first, m)) {
            if constexpr (FirstHit)
                return t + k;
            ++hits;
        }
        k += lastByte[t[k + m - 1]];
    }
    return nullptr;
}

// The count loop of the members whose shift reads the byte after the
// window: every window before the last moves by shift(k), and the last
// window, which has no byte after it, is tested on its own.
template <typename Shift>
void countWindowsShiftingPastTheEnd(const Byte* t, const Byte* p, uint32_t n, uint32_t m,
                                    int64_t& hits, Shift shift)
{
    const uint32_t first = load32(p);
    uint32_t k = 0, skips = 0;
    for (; k < n - m; ++skips) {
        if (windowMatches(t + k, p, first, m))
            ++hits;
        k += shift(k);
    }
    if (k == n - m) {
        if (windowMatches(t + k, p, first, m))
            ++hits;
        ++skips;
    }
    reportSkips(n, skips);
}

} // namespace

const Byte* Velantis_Quadruplet_6pp(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return firstHitWithFastPaths(t, p, n, m, [&]() -> const Byte* {
        int32_t lastByte[256];
        buildLastByteShift(lastByte, p, m);
        const uint32_t first = load32(p);
        const Byte last = p[m - 1];
        for (uint32_t k = 0; k <= n - m;) {
            const Byte c = t[k + m - 1];
            if (c == last && windowMatches(t + k, p, first, m))
                return t + k;
            k += lastByte[c];
        }
        return nullptr;
    });
}

int Velantis_Quadruplet_7(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        uint32_t skips = 0;
        quadruplet7TablePath<false>(t, p, n, m, hits, skips);
        reportSkips(n, skips);
    });
}

const Byte* Velantis_Quadruplet_7_line(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return firstHitWithFastPaths(t, p, n, m, [&] {
        int64_t unused = 0;
        uint32_t skips = 0;
        return quadruplet7TablePath<true>(t, p, n, m, unused, skips);
    });
}

int Velantis_Quadruplet_7orvo(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        int32_t lastIndex[256];
        std::fill_n(lastIndex, 256, -1);
        for (uint32_t i = 0; i < m; ++i)
            lastIndex[p[i]] = int32_t(i);
        countWindowsShiftingPastTheEnd(t, p, n, m, hits, [&](uint32_t k) {
            return uint32_t(int32_t(m) - lastIndex[t[k + m]]);
        });
    });
}

int Velantis_Quadruplet_7pellor(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        int32_t lastByte[256], nextByte[256];
        buildLastByteShift(lastByte, p, m);
        buildNextByteShift(nextByte, p, m);
        countWindowsShiftingPastTheEnd(t, p, n, m, hits, [&](uint32_t k) {
            return uint32_t(std::max(lastByte[t[k + m - 1]], nextByte[t[k + m]]));
        });
    });
}

int Velantis_Quadruplet_7brask(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        int32_t lastByte[256], secondLast[256];
        buildLastByteShift(lastByte, p, m);
        std::fill_n(secondLast, 256, int32_t(m - 1));
        for (uint32_t i = 0; i + 2 < m; ++i)
            secondLast[p[i]] = int32_t(m - 2 - i);
        const uint32_t first = load32(p);
        uint32_t skips = 0;
        for (uint32_t k = 0; k <= n - m; ++skips) {
            if (windowMatches(t + k, p, first, m))
                ++hits;
            k += std::max(lastByte[t[k + m - 1]], secondLast[t[k + m - 2]]);
        }
        reportSkips(n, skips);
    });
}

} // namespace vornax
