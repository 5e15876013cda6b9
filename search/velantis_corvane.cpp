// Velantis_Quadruplet_7Corvane: the next-byte rule looked one byte further.
// When neither of the two bytes after the window occurs in the pattern, no
// occurrence can start before the byte after them.

#include "search/velantis_paths.h"

namespace vornax {

using namespace detail;

int Velantis_Quadruplet_7Corvane(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return countWithFastPaths<false>(t, p, n, m, [&](int64_t& hits) {
        int32_t lastByte[256], nextByte[256];
        Byte presence[65536];
        buildLastByteShift(lastByte, p, m);
        buildNextByteShift(nextByte, p, m);
        bool inPattern[256] = {};
        for (uint32_t i = 0; i < m; ++i)
            inPattern[p[i]] = true;
        // Index = low byte + 256 * high byte; a row is all ones when its
        // high byte occurs in the pattern.
        for (uint32_t high = 0; high < 256; ++high) {
            Byte* row = presence + 256 * high;
            if (inPattern[high])
                std::memset(row, 1, 256);
            else
                for (uint32_t low = 0; low < 256; ++low)
                    row[low] = inPattern[low];
        }
        const uint32_t first = load32(p);
        auto test = [&](uint32_t k) {
            if (load32(t + k) == first && bytesEqual(t + k + 4, p + 4, m - 4))
                ++hits;
        };
        uint32_t k = 0, skips = 0;
        // The shift reads the two bytes after the window, so the last two
        // windows are tested on their own.
        for (; k + 2 <= n - m; ++skips) {
            test(k);
            if (presence[load16(t + k + m)] == 0)
                k += m + 2;
            else
                k += uint32_t(std::max(lastByte[t[k + m - 1]], nextByte[t[k + m]]));
        }
        if (k == n - m - 1) {
            test(k);
            ++skips;
            k = n - m;
        }
        if (k == n - m) {
            test(k);
            ++skips;
        }
        reportSkips(n, skips);
    });
}

} // namespace vornax
