#pragma once
#include <cstdint>

namespace rovance {

// Digits of value in radix (2..36; '0'-'9' then lower-case letters), with a
// leading '-' and the negated value when negative is set, NUL-terminated.
// Returns buffer.
char* u64_to_text(uint64_t value, char* buffer, int radix, bool negative);

// Right-aligned 26-character text with 20 digit places grouped by ','
// ("00,000,000,003,578,340,111"); buffer holds at least 27 bytes.
char* format_grouped(uint64_t value, char* buffer, int radix);

// The same grouping without the left fill ("3,578,340,111"); returns the
// first character of the text, which ends at buffer[26].
char* format_grouped_trimmed(uint64_t value, char* buffer, int radix);

// Signed form: a '-' for negative values in radix 10.
char* signed_text(int64_t value, char* buffer, int radix);
char* unsigned_text(uint64_t value, char* buffer, int radix);

} // namespace rovance
