#pragma once
// The block headers of the built-in compression levels 1 to 3. They are part
// of the archive format: archives written at a level carry these bytes.

#include <cstdint>

namespace libtesk {

// Each header behind its own 16-bit little-endian length field; a length
// field of 0 ends the table.
extern const uint8_t builtInLevelHeaders[];

constexpr int kBuiltInLevelCount = 3;

// The header of a level, its length field first; null for a level outside
// 1..kBuiltInLevelCount.
const uint8_t* builtInLevelHeader(int level);
// Its size in bytes, length field included (L + 2); 0 outside the levels.
int builtInLevelHeaderSize(int level);

} // namespace libtesk
