#include "lz77/torvy/block_compressor.h"

#include "lz77/torvy/code_tables.h"

#include <algorithm>
#include <cstring>

namespace torvy {

namespace {

constexpr int64_t kWindow = 4096;
constexpr int64_t kRingMask = kWindow - 1;
// 12-bit distances reach 4095, but the walk stops there, so 4094 is the
// farthest match the compressor emits.
constexpr int64_t kStopDistance = 4095;
// A run header counts literals minus one; above 30 the run holds 32.
constexpr uint8_t kFullRunHeader = 30;

inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;  // little-endian target: the value of the 4 bytes as stored
}

// Equal bytes at a and b from the 5th on, up to cap (at most 32). The wide
// loads stay within cap + 7 bytes, inside the input's 16 bytes of slack.
inline int common_length(const uint8_t* a, const uint8_t* b, int cap)
{
    int n = kMinMatch;
    while (n < cap) {
        uint64_t x;
        uint64_t y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        const uint64_t diff = x ^ y;
        if (diff != 0) {
            n += __builtin_ctzll(diff) >> 3;
            return n < cap ? n : cap;
        }
        n += 8;
    }
    return cap;
}

inline uint32_t hash_at(const uint8_t* p)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(load32(p)) * 912367421u) >> 24) & 0xFFF;
}

} // namespace

uint8_t* compress_block(const uint8_t* input, uint8_t* output, size_t count, int32_t level)
{
    // Positions fit 32 bits (blocks are below 2^31 bytes); half the width
    // keeps both tables in the first-level cache.
    int32_t head[kWindow];
    int32_t chain[kWindow];
    std::fill(head, head + kWindow, int32_t{-1});

    // A run header at this dummy stands for "no open run"; 255 also makes
    // the first literal of a new run wrap its header to 0.
    uint8_t no_run = 255;
    uint8_t* run_header = &no_run;
    uint8_t* out = output;
    const int64_t n = static_cast<int64_t>(count);

    auto insert = [&](int64_t pos) {
        const uint32_t h = hash_at(input + pos);
        const int64_t previous = head[h];
        head[h] = static_cast<int32_t>(pos);
        chain[pos & kRingMask] = static_cast<int32_t>(previous);
        return previous;
    };

    int64_t i = 0;
    while (i < n) {
        const int64_t first = insert(i);

        int best = 3;
        uint8_t token[2] = {0, 0};
        int32_t hits = 0;
        // A negative entry means no earlier position: the walk ends there
        // instead of reading before the block.
        for (int64_t p = first; p >= 0;) {
            const int64_t distance = i - p;
            if (distance >= kStopDistance)
                break;
            const int64_t cap = std::min<int64_t>({distance, n - i, kMaxMatch});
            int length = 0;
            if (cap >= kMinMatch && load32(input + p) == load32(input + i)) {
                ++hits;
                // Only a candidate that can beat the best is measured; its
                // length counts nowhere else.
                if (cap > best && input[p + best] == input[i + best])
                    length = common_length(input + p, input + i, static_cast<int>(cap));
            }
            if (length > best) {
                const uint8_t code = code_for(length, distance);
                const int effective = code_info_table[code].length;
                if (effective > best) {
                    best = effective;
                    token[0] = code;
                    token[1] = static_cast<uint8_t>(distance & 0xFF);
                    if (best == kMaxMatch)
                        break;
                }
            }
            if (hits > level)
                break;
            const int64_t next = chain[p & kRingMask];
            if (next >= p)
                break;  // the ring slot now belongs to a newer position
            p = next;
        }

        if (*run_header > kFullRunHeader)
            run_header = &no_run;

        if (best > 3) {
            *out++ = token[0];
            *out++ = token[1];
            for (int64_t k = i + 1; k < i + best; ++k)
                insert(k);
            run_header = &no_run;
            i += best;
        } else {
            if (run_header == &no_run) {
                *out = 255;
                run_header = out++;
            }
            ++*run_header;
            *out++ = input[i];
            ++i;
        }
    }
    return out;
}

} // namespace torvy
