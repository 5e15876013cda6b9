#include "bitpredict/grell/rotation_order.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace grell {

void fillSlack(uint8_t* block, int32_t n)
{
    for (int32_t k = 0; k < kBlockSlack; ++k) block[n + k] = block[k];
}

namespace {

// Compares `len` bytes; negative, zero or positive like memcmp.
int compareBytes(const uint8_t* a, const uint8_t* b, int32_t len)
{
    return len > 0 ? std::memcmp(a, b, size_t(len)) : 0;
}

} // namespace

bool rotation_less(const uint8_t* B, int32_t n, int32_t i, int32_t j)
{
    if (i < 0) return false;
    if (j < 0) return true;
    if (B[i + 1] != B[j + 1]) return B[i + 1] < B[j + 1];
    if (int c = std::memcmp(B + i + 2, B + j + 2, 64)) return c < 0;
    // The whole rotations, as three stretches that need no slack.
    const bool iFirst = i < j;
    const int32_t a = iFirst ? i : j;
    const int32_t b = iFirst ? j : i;
    const int32_t d = b - a;
    int c = compareBytes(B + a + 1, B + b + 1, n - b - 1);
    if (!c) c = compareBytes(B + n - d, B, d);
    if (!c) c = compareBytes(B, B + d, a);
    if (!c) return false;
    return iFirst ? c < 0 : c > 0;
}

namespace {

// Length of the shortest cycle the block repeats exactly (n if none), from
// the prefix function; `work` holds n entries.
int32_t primitivePeriod(const uint8_t* s, int32_t n, int32_t* work)
{
    work[0] = 0;
    for (int32_t i = 1; i < n; ++i) {
        int32_t k = work[i - 1];
        while (k > 0 && s[i] != s[k]) k = work[k - 1];
        if (s[i] == s[k]) ++k;
        work[i] = k;
    }
    const int32_t p = n - work[n - 1];
    return n % p == 0 ? p : n;
}

template <class T>
std::unique_ptr<T[]> workArray(int32_t n)
{
    return std::unique_ptr<T[]>(new T[size_t(n)]);
}

// Starts of the cyclic shifts of s[0..m) in sorted order, by prefix
// doubling with counting sorts. All shifts must differ (s primitive), so
// the order is total.
void sortCyclicShifts(const uint8_t* s, int32_t m, int32_t* sa)
{
    auto cls = workArray<int32_t>(m);
    auto tmpSa = workArray<int32_t>(m);
    auto tmpCls = workArray<int32_t>(m); // doubles as the bucket counts

    int32_t counts[256] = {};
    for (int32_t i = 0; i < m; ++i) ++counts[s[i]];
    for (int c = 1; c < 256; ++c) counts[c] += counts[c - 1];
    for (int32_t i = m - 1; i >= 0; --i) sa[--counts[s[i]]] = i;
    cls[sa[0]] = 0;
    int32_t classes = 1;
    for (int32_t i = 1; i < m; ++i) {
        if (s[sa[i]] != s[sa[i - 1]]) ++classes;
        cls[sa[i]] = classes - 1;
    }

    for (int64_t h = 1; h < m && classes < m; h <<= 1) {
        // Sorted by the second half already: shift each start back by h.
        for (int32_t i = 0; i < m; ++i) {
            int64_t v = sa[i] - h;
            if (v < 0) v += m;
            tmpSa[i] = int32_t(v);
        }
        int32_t* bucket = tmpCls.get();
        std::memset(bucket, 0, sizeof(int32_t) * size_t(classes));
        for (int32_t i = 0; i < m; ++i) ++bucket[cls[tmpSa[i]]];
        for (int32_t c = 1; c < classes; ++c) bucket[c] += bucket[c - 1];
        for (int32_t i = m - 1; i >= 0; --i) sa[--bucket[cls[tmpSa[i]]]] = tmpSa[i];

        int32_t* next = tmpCls.get();
        next[sa[0]] = 0;
        classes = 1;
        for (int32_t i = 1; i < m; ++i) {
            int64_t a = sa[i] + h, b = sa[i - 1] + h;
            if (a >= m) a -= m;
            if (b >= m) b -= m;
            if (cls[sa[i]] != cls[sa[i - 1]] || cls[a] != cls[b]) ++classes;
            next[sa[i]] = classes - 1;
        }
        std::swap(cls, tmpCls);
    }
}

} // namespace

void sortRotations(const uint8_t* block, int32_t n, int32_t* order)
{
    if (n <= 0) return;
    // A block that repeats a shorter cycle has equal rotations; sorting the
    // cycle alone and expanding keeps them in ascending position order.
    const int32_t p = primitivePeriod(block, n, order);
    std::unique_ptr<int32_t[]> cycleOrder;
    int32_t* sa = order;
    if (p < n) {
        cycleOrder = workArray<int32_t>(p);
        sa = cycleOrder.get();
    }
    sortCyclicShifts(block, p, sa);
    // Shift start s belongs to position s - 1.
    for (int32_t k = 0; k < p; ++k) sa[k] = sa[k] == 0 ? p - 1 : sa[k] - 1;
    if (p < n) {
        const int32_t copies = n / p;
        int32_t out = 0;
        for (int32_t k = 0; k < p; ++k)
            for (int32_t c = 0; c < copies; ++c) order[out++] = sa[k] + c * p;
    }
}

} // namespace grell
