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

inline uint32_t hash_at(const uint8_t* p)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(load32(p)) * 912367421u) >> 24) & 0xFFF;
}

} // namespace

uint8_t* compress_block(const uint8_t* input, uint8_t* output, size_t count, int32_t level)
{
    int64_t head[kWindow];
    int64_t chain[kWindow];
    std::fill(head, head + kWindow, int64_t{-1});

    // A run header at this dummy stands for "no open run"; 255 also makes
    // the first literal of a new run wrap its header to 0.
    uint8_t no_run = 255;
    uint8_t* run_header = &no_run;
    uint8_t* out = output;
    const int64_t n = static_cast<int64_t>(count);

    auto insert = [&](int64_t pos) {
        const uint32_t h = hash_at(input + pos);
        const int64_t previous = head[h];
        head[h] = pos;
        chain[pos & kRingMask] = previous;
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
                length = kMinMatch;
                while (length < cap && input[p + length] == input[i + length])
                    ++length;
                ++hits;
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
