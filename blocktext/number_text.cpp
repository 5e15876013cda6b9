/*
 * Turns 64-bit values into text in a buffer of the caller. reversed_digits gets the digits by
 * repeated division, lowest first; the comma field places them from its right end, while the plain
 * writers go through Signed_To_Text, which turns them round.
 */
#include "blocktext/number_text.h"

#include <cstring>

namespace parvell {

namespace {

// Bases outside 2..36 have no digits of their own; base 10 stands in.
unsigned usable_base(unsigned base)
{
    return base < 2 || base > 36 ? 10 : base;
}

// Digits least significant first into `out`; returns their count.
int reversed_digits(uint64_t value, unsigned base, char* out)
{
    base = usable_base(base);
    int n = 0;
    // Runs at least once, so the value 0 gives one digit.
    do {
        const unsigned d = static_cast<unsigned>(value % base);
        out[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value != 0);
    return n;
}

} // namespace

char* Number_To_Commas(uint64_t value, char* buffer, unsigned base)
{
    // Base 2 needs the most room, 64 digits.
    char digits[65];
    const int count = reversed_digits(value, base, digits);
    int next = 0;  // next digit to place, counted from the right
    int since_comma = 0;
    for (int at = kCommaField - 1; at >= 0; --at) {
        if (since_comma == 3) {
            buffer[at] = ',';
            since_comma = 0;
            continue;
        }
        buffer[at] = next < count ? digits[next] : '0';
        ++next;
        ++since_comma;
    }
    buffer[kCommaField] = '\0';
    return buffer;
}

char* Number_To_Commas_Trimmed(uint64_t value, char* buffer, unsigned base)
{
    Number_To_Commas(value, buffer, base);
    int first = 0;
    // Stops at character 25 at the latest, so 0 still shows as "0"; 1234 starts at character 21
    // and reads 1,234.
    while (first < kCommaField - 1 && (buffer[first] == '0' || buffer[first] == ','))
        ++first;
    return buffer + first;
}

// The buffer must hold the digits, the zero byte and the sign if asked for: up to 66 bytes in base
// 2.
void Signed_To_Text(uint64_t value, char* buffer, unsigned base, bool negative)
{
    if (negative) {
        *buffer++ = '-';
        value = 0 - value;  // unsigned, so the most negative value negates too
    }
    char digits[65];
    const int count = reversed_digits(value, base, digits);
    for (int k = 0; k < count; ++k)
        buffer[k] = digits[count - 1 - k];
    buffer[count] = '\0';
}

char* Integer_To_Text(int64_t value, char* buffer, unsigned base)
{
    // In base 16, -255 is not negated and gives ffffffffffffff01.
    Signed_To_Text(static_cast<uint64_t>(value), buffer, base, base == 10 && value < 0);
    return buffer;
}

char* Unsigned_To_Text(uint64_t value, char* buffer, unsigned base)
{
    Signed_To_Text(value, buffer, base, false);
    return buffer;
}

} // namespace parvell
