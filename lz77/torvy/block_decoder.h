#pragma once
// TORVY's block decoder. It trusts its input completely: blocks come only
// from compress_block, and every buffer it touches carries kSlack spare
// bytes, because it moves whole 16-byte units instead of exact lengths.

#include "lz77/torvy/code_tables.h"

#include <cstdint>
#include <cstring>

namespace torvy {

// Spare bytes after the counted size of every input, token and output buffer.
constexpr size_t kSlack = 16;

namespace detail {
// Load first, then store: a match source may lie less than 16 bytes before
// its destination, and the bytes it must supply are read before any is
// overwritten.
inline void move16(uint8_t* dst, const uint8_t* src)
{
    uint8_t unit[16];
    memcpy(unit, src, 16);
    memcpy(dst, unit, 16);
}
} // namespace detail

// The decoding loop itself; the benchmark runs it inline in its passes.
inline uint8_t* decode_tokens(const uint8_t* tokens, const uint8_t* tokens_end, uint8_t* out)
{
    while (tokens < tokens_end) {
        const unsigned t = tokens[0];
        if (t >= kFirstMatchCode) {
            const CodeInfo info = code_info_table[t];
            const uint8_t* src = out - ((static_cast<unsigned>(info.nibble) << 8) | tokens[1]);
            detail::move16(out, src);
            if (info.length > 16)
                detail::move16(out + 16, src + 16);
            out += info.length;
            tokens += 2;
        } else {
            detail::move16(out, tokens + 1);
            if (t > 15)
                detail::move16(out + 16, tokens + 17);
            out += t + 1;
            tokens += t + 2;
        }
    }
    return out;
}

// Decodes one block made by compress_block; returns the end of the output.
uint8_t* decompress_block(const uint8_t* tokens, const uint8_t* tokens_end, uint8_t* out);

} // namespace torvy
