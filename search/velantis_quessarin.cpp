// The Quessarin members: Tambrel plus a filter of the pattern's 8-byte
// substrings. A window whose last eight bytes are no substring of the
// pattern can move by m-7 at once.

#include "search/pair_table_path.h"

namespace vornax {

using namespace detail;

namespace {

constexpr uint32_t kGramFlagCount = 2048;
// The filter pays for its table only on patterns of 11 bytes or more.
constexpr uint32_t kGramFilterFrom = 11;

inline uint32_t rotl32(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// a and b are the little-endian halves of the eight bytes.
inline uint32_t gramHash(uint32_t a, uint32_t b)
{
    const uint32_t v = (rotl32(a, 5) ^ b ^ 2166136261u) * 709607u;
    return (v ^ (v >> 16)) & (kGramFlagCount - 1);
}

inline uint32_t gramHashAt(const Byte* x) { return gramHash(load32(x), load32(x + 4)); }

void buildGramFlags(Byte flags[kGramFlagCount], const Byte* p, uint32_t m)
{
    std::memset(flags, 0, kGramFlagCount);
    for (uint32_t i = 0; i + 8 <= m; ++i)
        flags[gramHashAt(p + i)] = 1;
}

} // namespace

int Velantis_Quadruplet_7Quessarin(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        const FirstWordCandidate candidate(p, m);
        if (m < kGramFilterFrom) {
            countPairTablePath(t, p, n, m, hits, candidate, PlainShift());
            return;
        }
        Byte flags[kGramFlagCount];
        buildGramFlags(flags, p, m);
        auto refine = [&](uint32_t k, PairCase, uint32_t shift) {
            if (shift < m - 7 && flags[gramHashAt(t + k + m - 8)] == 0)
                return m - 7;
            return shift;
        };
        countPairTablePath(t, p, n, m, hits, candidate, refine);
    });
}

namespace {

// Reads the window's last eight bytes as one word: its top 16 bits are the
// pair, the word is compared whole with the pattern's end, and its halves
// feed the filter.
template <typename Entry>
void quessarinWordScan(const Byte* t, const Byte* p, uint32_t n, uint32_t m, int64_t& hits,
                       uint32_t& skips)
{
    int32_t lastByte[256], nextByte[256];
    Entry pairs[65536];
    Byte flags[kGramFlagCount];
    buildLastByteShift(lastByte, p, m);
    buildNextByteShift(nextByte, p, m);
    buildPairTable(pairs, p, m);
    buildGramFlags(flags, p, m);
    const uint64_t patternEnd = load64(p + m - 8);
    const uint32_t atEnd = m - 2, absent = m - 1;
    auto candidate = [&](const Byte* w, uint64_t word) {
        return word == patternEnd && bytesEqual(w, p, m - 8);
    };
    uint32_t k = 0;
    for (; k < n - m; ++skips) {
        uint64_t word = load64(t + k + m - 8);
        uint32_t x = pairs[uint32_t(word >> 48)];
        // Windows ending in a pair the pattern lacks move by m-1, beyond
        // what the filter gives, in a loop of their own (as in the pair
        // table path).
        while (x == absent) {
            ++skips;
            k += m - 1;
            if (k >= n - m)
                break;
            word = load64(t + k + m - 8);
            x = pairs[uint32_t(word >> 48)];
        }
        if (x == absent)
            break;
        uint32_t shift;
        if (x == atEnd) {
            if (candidate(t + k, word))
                ++hits;
            shift = uint32_t(std::max(lastByte[t[k + m - 1]], nextByte[t[k + m]]));
        } else {
            shift = m - 2 - x;
        }
        if (shift < m - 7 && flags[gramHash(uint32_t(word), uint32_t(word >> 32))] == 0)
            shift = m - 7;
        k += shift;
    }
    if (k == n - m) {
        ++skips;
        if (candidate(t + k, load64(t + k + m - 8)))
            ++hits;
    }
}

} // namespace

int Velantis_Quadruplet_7Quessarin_x64(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        if (m < kGramFilterFrom) {
            countPairTablePath(t, p, n, m, hits, FirstWordCandidate(p, m), PlainShift());
            return;
        }
        uint32_t skips = 0;
        if (m >= kWidePairTableFrom)
            quessarinWordScan<uint16_t>(t, p, n, m, hits, skips);
        else
            quessarinWordScan<uint8_t>(t, p, n, m, hits, skips);
        reportSkips(n, skips);
    });
}

} // namespace vornax
