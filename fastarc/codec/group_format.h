#pragma once
// Tokens travel in groups of up to 31 under a 32-bit little-endian control
// word: bit i (0 to 30) marks token i as a match, bit 31 is always set.

#include <cstdint>

namespace falvex::detail {

inline constexpr uint32_t kGroupStart = 0x80000000u;
inline constexpr int kTokensPerGroup = 31;

} // namespace falvex::detail
