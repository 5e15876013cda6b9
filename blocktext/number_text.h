#pragma once
// Numbers as text: plain digits in any base from 2 to 36 (0-9, then a-z),
// and the 26-character comma field whose last three digits name the BB file.

#include <cstdint>

namespace parvell {

// Width of the comma field: 20 digits and 6 commas; the buffer takes one
// more byte for the terminating zero.
constexpr int kCommaField = 26;

// The value as a 26-character field, right-aligned and padded with '0', with
// a ',' before every group of three characters from the right (leading zeros
// included): 7 in base 10 reads 00,000,000,000,000,000,007. Returns buffer.
char* Number_To_Commas(uint64_t value, char* buffer, unsigned base);

// The same field without its leading zeros and their commas: the number
// ends at character 25; returns the address of its first character.
char* Number_To_Commas_Trimmed(uint64_t value, char* buffer, unsigned base);

// Writes the digits of `value`, most significant first, then a zero byte;
// with `negative` set, '-' and the digits of the value negated.
void Signed_To_Text(uint64_t value, char* buffer, unsigned base, bool negative);

// In base 10 a negative value gets '-'; in other bases its two's-complement
// digits are written. Returns buffer.
char* Integer_To_Text(int64_t value, char* buffer, unsigned base);

char* Unsigned_To_Text(uint64_t value, char* buffer, unsigned base);

} // namespace parvell
