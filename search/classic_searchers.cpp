// Boyer-Moore with the bad-character and strong good-suffix rules, and the
// brute-force reference point.

#include "search/search_counters.h"
#include "search/searchers.h"

#include <algorithm>
#include <vector>

namespace vornax {

int Boyer_Moore_Flensburg(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0)
        return 0;
    const int64_t tn = n, pm = m;
    int64_t lastIndex[256];
    std::fill_n(lastIndex, 256, -1);
    for (int64_t j = 0; j < pm; ++j)
        lastIndex[p[j]] = j;

    // Sized for the pattern: the keyboard test accepts patterns of up to
    // 2,019 bytes.
    std::vector<int64_t> border(size_t(pm) + 1), shift(size_t(pm) + 1, 0);
    int64_t i = pm, j = pm + 1;
    border[size_t(i)] = j;
    while (i > 0) {
        while (j <= pm && p[i - 1] != p[j - 1]) {
            if (shift[size_t(j)] == 0)
                shift[size_t(j)] = j - i;
            j = border[size_t(j)];
        }
        --i;
        --j;
        border[size_t(i)] = j;
    }
    j = border[0];
    for (i = 0; i <= pm; ++i) {
        if (shift[size_t(i)] == 0)
            shift[size_t(i)] = j;
        if (i == j)
            j = border[size_t(j)];
    }

    int64_t hits = 0;
    uint32_t skips = 0;
    for (int64_t k = 0; k <= tn - pm;) {
        ++skips;
        int64_t x = pm - 1;
        while (x >= 0 && p[x] == t[k + x])
            --x;
        if (x < 0) {
            ++hits;
            k += shift[0];
        } else {
            k += std::max(shift[size_t(x) + 1], x - lastIndex[t[k + x]]);
        }
    }
    Search_Hits += hits;
    reportSkips(n, skips);
    return 0;
}

int Brute_Force_Dummy(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0)
        return 0;
    int64_t hits = 0;
    const int64_t last = int64_t(n) - int64_t(m);
    // The plain reference point of the table: every window compared from
    // the left, with no scan ahead, so its time shows what the others save.
    for (int64_t k = 0; k <= last; ++k) {
        uint32_t i = 0;
        while (i < m && p[i] == t[k + i])
            ++i;
        if (i == m)
            ++hits;
    }
    const auto skips = uint32_t(last >= 0 ? last + 1 : 0);
    Search_Hits += hits;
    reportSkips(n, skips);
    return 0;
}

} // namespace vornax
