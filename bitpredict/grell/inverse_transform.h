#pragma once
#include <cstdint>
#include <cstring>

namespace grell {

// start[c] = number of bytes of the block smaller than c; start[256] = n.
inline void countStarts(const uint8_t* block, int32_t n, int32_t start[257])
{
    int32_t counts[256] = {};
    for (int32_t i = 0; i < n; ++i) ++counts[block[i]];
    start[0] = 0;
    for (int c = 0; c < 256; ++c) start[c + 1] = start[c] + counts[c];
}

// Restores a block from its transformed bytes and primary index p (0 <= p < n)
// with a full next-position vector `next` of n entries. Emits n bytes.
template <class Emit>
void invertFast(const uint8_t* block, int32_t n, int32_t p, const int32_t start[257],
                int32_t* next, Emit&& emit)
{
    int32_t fill[256];
    std::memcpy(fill, start, sizeof fill);
    for (int32_t i = 0; i < n; ++i) next[fill[block[i]]++] = i;
    if (n <= (1 << 24)) {
        // Each step is a cache miss; keeping the next byte beside the next
        // position makes it one miss instead of two.
        for (int32_t j = 0; j < n; ++j) next[j] = int32_t((uint32_t(next[j]) << 8) | block[next[j]]);
        emit(block[p]);
        for (int32_t k = 1; k < n; ++k) {
            const uint32_t e = uint32_t(next[p]);
            p = int32_t(e >> 8);
            emit(uint8_t(e));
        }
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        emit(block[p]);
        p = next[p];
    }
}

// Number of occurrence samples `invertSlow` needs for a block of n bytes.
inline int32_t slowSampleCount(int32_t n) { return n / 16 + 256; }

// The same inverse keeping only every 16th occurrence of each byte value:
// a little under n/16 samples instead of n positions, paid for with a
// short forward scan per byte.
template <class Emit>
void invertSlow(const uint8_t* block, int32_t n, int32_t p, const int32_t start[257],
                int32_t* sample, Emit&& emit)
{
    int32_t occ[256] = {};
    for (int32_t i = 0; i < n; ++i) {
        const int c = block[i];
        const int32_t g = occ[c]++;
        if (g % 16 == 0) sample[c + start[c] / 16 + g / 16] = i;
    }
    int c = block[p];
    for (int32_t out = 0; out < n; ++out) {
        emit(uint8_t(c));
        c = 127;
        for (int g = 64; g > 0; g /= 2) {
            if (p < start[c])
                c -= g;
            else if (p < start[c + 1])
                break;
            else
                c += g;
        }
        // The search only reaches 0..254; the top value is its one gap.
        if (c == 254 && p >= start[255]) c = 255;
        const int32_t k = p - start[c];
        int32_t r = sample[c + start[c] / 16 + k / 16];
        for (int32_t step = k % 16; step > 0; --step) {
            ++r;
            if (block[r] != c) {
                const void* hit = std::memchr(block + r, c, size_t(n - r));
                // The counts come from this very block, so the occurrence
                // exists; stop rather than run off the end if it did not.
                if (!hit) return;
                r = int32_t(static_cast<const uint8_t*>(hit) - block);
            }
        }
        p = r;
    }
}

} // namespace grell
