#pragma once
// pendro's token stream: no header, no length, no end marker. Literals stay
// plain bytes behind a one-byte run header; repeats become 2- to 4-byte
// match tokens. Lengths and distances refer to the uncompressed data.

#include <cstddef>
#include <cstdint>

namespace pendro {

// 0..63: run of token + 1 literal bytes.
constexpr unsigned RunToken = 0;
// 64..127 + 1 byte: length 5..12, distance 1..2048.
constexpr unsigned NearMatchToken = 64;
// 128..191 + 2 bytes: length 1..64, distance - 1 high byte first.
constexpr unsigned MatchToken16 = 128;
// 192..255 + 3 bytes: length 1..64, distance - 1 high byte first.
constexpr unsigned MatchToken24 = 192;

constexpr uint32_t kMaxTokenLength = 64;
constexpr uint32_t kNearMinLength = 5;
constexpr uint32_t kNearMaxLength = 12;
constexpr uint32_t kNearDistanceLimit = 2048;   // distance - 1 below this
constexpr uint32_t kShortDistanceLimit = 65536; // distance - 1 below this

// Longest token: a MatchToken24 header with three offset bytes, or a run
// header with its 64 literals.
constexpr size_t kLongestToken = 1 + kMaxTokenLength;

// Writes the `pending` literals that end before `position` in groups of at
// most 64 and sets `pending` to 0. `out` advances past what was written.
void write_literal_run(const uint8_t* buffer, size_t position, uint32_t& pending, uint8_t*& out);

// Writes a match as tokens of at most 64 bytes each, all with one distance.
void write_match(uint32_t length, uint32_t distance, uint8_t*& out);

} // namespace pendro
