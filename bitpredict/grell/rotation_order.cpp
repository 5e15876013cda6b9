#include "bitpredict/grell/rotation_order.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <divsufsort.h>

namespace grell {

void fillSlack(uint8_t* block, int32_t n)
{
    for (int32_t k = 0; k < kBlockSlack; ++k) block[n + k] = block[k];
}

// Linear: each mismatch moves one candidate past the other.
int32_t smallestShift(const uint8_t* s, int32_t m)
{
    int64_t i = 0, j = 1, k = 0;
    auto at = [&](int64_t x) { return s[x >= m ? x - m : x]; };
    while (i < m && j < m && k < m) {
        const uint8_t a = at(i + k), b = at(j + k);
        if (a == b) {
            ++k;
            continue;
        }
        if (a > b)
            i += k + 1;
        else
            j += k + 1;
        if (i == j) ++j;
        k = 0;
    }
    return int32_t(std::min(i, j));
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

// True when the block is its first d bytes repeated (d divides n).
bool repeats(const uint8_t* s, int32_t n, int32_t d)
{
    return std::memcmp(s, s + d, size_t(n - d)) == 0;
}

} // namespace

int32_t primitivePeriod(const uint8_t* s, int32_t n)
{
    // The cycle lengths the block repeats are the multiples of the shortest
    // one that divide n, so taking prime factors out of n while the block
    // still repeats lands on it. A check stops at the first difference,
    // and there are at most 31 checks that can succeed.
    int32_t p = n;
    int32_t rest = n;
    for (int32_t q = 2; int64_t(q) * q <= rest; ++q) {
        if (rest % q != 0) continue;
        while (rest % q == 0) rest /= q;
        while (p % q == 0 && repeats(s, n, p / q)) p /= q;
    }
    if (rest > 1)
        while (p % rest == 0 && repeats(s, n, p / rest)) p /= rest;
    return p;
}

namespace {

template <class T>
std::unique_ptr<T[]> workArray(int32_t n)
{
    return std::unique_ptr<T[]>(new T[size_t(n)]);
}

// Starts of the cyclic shifts of s[0..m) in sorted order. All shifts must
// differ (s primitive), so the order is total. Turned to start at its
// smallest shift the cycle is a word smaller than each of its proper
// suffixes, and for such a word the suffix order is the cyclic order:
// where one suffix is a prefix of a longer one, the shorter continues
// with the word's start, which is smaller than anything after the longer
// one's end. So a suffix sort with a guaranteed O(n log n) serves.
void sortCyclicShifts(uint8_t* s, int32_t m, int32_t* sa)
{
    const int32_t first = smallestShift(s, m);
    // Turned in place, so the sort needs no copy of the block; turned
    // back however the sort ends.
    struct Turn {
        uint8_t* s;
        int32_t m, first;
        Turn(uint8_t* s_, int32_t m_, int32_t f) : s(s_), m(m_), first(f) { std::rotate(s, s + first, s + m); }
        ~Turn() { std::rotate(s, s + (m - first), s + m); }
    };
    int status;
    {
        const Turn turn(s, m, first);
        status = divsufsort(s, sa, m);
    }
    if (status != 0) throw std::bad_alloc();
    for (int32_t k = 0; k < m; ++k) {
        const int64_t start = int64_t(sa[k]) + first;
        sa[k] = int32_t(start >= m ? start - m : start);
    }
}

} // namespace

void sortRotations(uint8_t* block, int32_t n, int32_t* order)
{
    if (n <= 0) return;
    // A block that repeats a shorter cycle has equal rotations; sorting the
    // cycle alone and expanding keeps them in ascending position order.
    const int32_t p = primitivePeriod(block, n);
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
