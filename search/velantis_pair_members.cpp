// Velantis_Quadruplet_7Tambrel, its first-hit form and the two Veskar
// members, which sharpen Tambrel's shift with bit masks of the pattern.

#include "search/pair_table_path.h"

namespace vornax {

using namespace detail;

int Velantis_Quadruplet_7Tambrel(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        countPairTablePath(t, p, n, m, hits, FirstWordCandidate(p, m), PlainShift());
    });
}

namespace {

// Short patterns move by the next-byte shift alone; longer ones take
// Tambrel's pair table.
template <typename Entry>
const Byte* tambrelFirstTablePath(const Byte* t, const Byte* p, uint32_t n, uint32_t m,
                                  uint32_t& skips)
{
    int64_t unused = 0;
    const FirstWordCandidate candidate(p, m);
    if (m >= 11)
        return pairTableScan<Entry, true>(t, p, n, m, unused, skips, candidate, PlainShift());
    // All three tables are built before the choice, so the set-up costs the
    // same for every length.
    int32_t lastByte[256], nextByte[256];
    Entry pairs[65536];
    buildLastByteShift(lastByte, p, m);
    buildNextByteShift(nextByte, p, m);
    buildPairTable(pairs, p, m);
    uint32_t k = 0;
    for (; k < n - m; ++skips) {
        if (candidate(t + k))
            return t + k;
        k += uint32_t(nextByte[t[k + m]]);
    }
    if (k == n - m) {
        ++skips;
        if (candidate(t + k))
            return t + k;
    }
    return nullptr;
}

} // namespace

const Byte* Velantis_Quadruplet_7Tambrel_first(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0 || m > n)
        return nullptr;
    if (m <= 3) {
        int64_t unused = 0;
        return shortPatternScan<true, false>(t, p, n, m, unused);
    }
    if (n <= kShortTextLimit)
        return rollingScan(t, p, m);
    uint32_t skips = 0;
    const Byte* found = m >= kWidePairTableFrom
                            ? tambrelFirstTablePath<uint16_t>(t, p, n, m, skips)
                            : tambrelFirstTablePath<uint8_t>(t, p, n, m, skips);
    // Only a search that found nothing reports its skips.
    if (!found)
        reportSkips(n, skips);
    return found;
}

namespace {

// Masks with bit m-1-i set in the mask of p[i]: ANDing shifted masks of the
// window's last bytes leaves a bit only where those bytes occur together
// in the pattern.
template <typename Word>
void buildGramMasks(Word masks[256], const Byte* p, uint32_t m)
{
    for (uint32_t i = 0; i < m; ++i)
        masks[p[i]] |= Word(1) << (m - 1 - i);
}

} // namespace

namespace {

// The Veskar members: when the window's last Grams bytes occur nowhere
// together in the pattern (which the masks tell for patterns up to the
// word's width), the window passes them.
template <typename Word, int Grams>
int countVeskar(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    Word masks[256] = {};
    return countWithFastPaths<true>(t, p, n, m, [&](int64_t& hits) {
        const bool filtered = m <= 8 * sizeof(Word);
        if (filtered)
            buildGramMasks(masks, p, m);
        auto refine = [&](uint32_t k, PairCase which, uint32_t shift) {
            if (which != PairCase::Inside || !filtered)
                return shift;
            const Byte* w = t + k + m;
            Word x = masks[w[-1]];
            for (int g = 2; g <= Grams; ++g)
                x = (x << 1) & masks[w[-g]];
            return x == 0 ? m - (Grams - 1) : shift;
        };
        countPairTablePath(t, p, n, m, hits, FirstWordCandidate(p, m), refine);
    });
}

} // namespace

int Velantis_Quadruplet_7Veskar(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countVeskar<uint32_t, 3>(t, p, n, m);
}

int Velantis_Quadruplet_7Veskarx64(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countVeskar<uint64_t, 4>(t, p, n, m);
}

} // namespace vornax
