#pragma once
// TORVY's block compressor: greedy LZ77 over hash chains of the last 4096
// positions, one block at a time with nothing carried between blocks.

#include <cstddef>
#include <cstdint>

namespace torvy {

constexpr int kDefaultLevel = 10;

// Compresses `count` bytes of `input` (which must have 16 readable bytes past
// `count`) into `output` (at least 2 x count bytes); returns the output end.
// `level` bounds how many candidates of 4 or more equal bytes are measured.
uint8_t* compress_block(const uint8_t* input, uint8_t* output, size_t count, int32_t level);

} // namespace torvy
