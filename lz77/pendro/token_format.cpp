/*
 * Splits literal runs and matches into tokens covering at most 64 bytes each, advancing the
 * caller's output pointer, which must have room for them all.
 */
#include "lz77/pendro/token_format.h"

#include <algorithm>
#include <cstring>

namespace pendro {

void write_literal_run(const uint8_t* buffer, size_t position, uint32_t& pending, uint8_t*& out)
{
    const uint8_t* literal = buffer + position - pending;
    while (pending > 0) {
        // 130 pending literals become runs of 64, 64 and 2 with headers 63, 63 and 1.
        const uint32_t k = std::min(pending, kMaxTokenLength);
        *out++ = static_cast<uint8_t>(RunToken + k - 1);
        memcpy(out, literal, k);
        out += k;
        literal += k;
        pending -= k;
    }
}

void write_match(uint32_t length, uint32_t distance, uint8_t*& out)
{
    // The distance must be at least 1; storing one less lets 2^24 still fit in three bytes.
    const uint32_t d = distance - 1;
    while (length > 0) {
        // Length 70 at distance 100 gives the token 191, 0, 99 for 64 bytes, then the near token
        // 72, 99 for the other 6.
        const uint32_t k = std::min(length, kMaxTokenLength);
        if (d < kNearDistanceLimit && k >= kNearMinLength && k <= kNearMaxLength) {
            *out++ = static_cast<uint8_t>(NearMatchToken + (k - kNearMinLength) * 8 + (d >> 8));
            *out++ = static_cast<uint8_t>(d & 0xFF);
        } else if (d < kShortDistanceLimit) {
            *out++ = static_cast<uint8_t>(MatchToken16 - 1 + k);
            *out++ = static_cast<uint8_t>(d >> 8);
            *out++ = static_cast<uint8_t>(d & 0xFF);
        } else {
            *out++ = static_cast<uint8_t>(MatchToken24 - 1 + k);
            *out++ = static_cast<uint8_t>(d >> 16);
            *out++ = static_cast<uint8_t>((d >> 8) & 0xFF);
            *out++ = static_cast<uint8_t>(d & 0xFF);
        }
        length -= k;
    }
}

} // namespace pendro
