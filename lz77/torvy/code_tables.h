#pragma once
// The match code of TORVY: one byte for the length and the distance's high
// nibble, chosen from 224 (length, nibble) pairs that a geometric rule picks
// at start-up, so short distances get every length and long ones only a few.

#include <cstdint>

namespace torvy {

constexpr int kMinMatch = 4;
constexpr int kMaxMatch = 32;
constexpr int kLengthRows = kMaxMatch - kMinMatch + 1;  // 29
constexpr int kNibbles = 16;
constexpr int kFirstMatchCode = 32;                      // below: literal runs
constexpr int kCodeCount = 256 - kFirstMatchCode;        // 224

struct CodeInfo {
    uint8_t length;  // 4..32
    uint8_t nibble;  // distance >> 8, 0..15
};

// [length - 4][distance >> 8]: the code of the longest representable length
// not above the row's length in that column.
extern uint8_t length_code_table[kLengthRows][kNibbles];
// Indexed by the code byte; entries 32..255 are meaningful.
extern CodeInfo code_info_table[256];

// Builds both tables. Throws std::runtime_error("i == 0") or ("init error")
// when the rule does not give exactly 224 codes.
void init_code_tables();

// The same construction with the rule's constants open, so that a changed
// rule can be shown to fail. Writes the tables only when it succeeds.
void build_code_tables(uint32_t ratio_multiplier, uint32_t row_bound);

inline uint8_t code_for(int length, int64_t distance)
{
    return length_code_table[length - kMinMatch][distance >> 8];
}

} // namespace torvy
