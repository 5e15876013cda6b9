#include "puzzles/rovance/number_text.h"

#include <cstring>

namespace rovance {

char* u64_to_text(uint64_t value, char* buffer, int radix, bool negative)
{
    char* p = buffer;
    if (negative) {
        *p++ = '-';
        value = 0 - value;
    }
    char* first_digit = p;
    const uint64_t base = static_cast<uint64_t>(radix);
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        value /= base;
        *p++ = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    } while (value != 0);
    *p-- = '\0';
    // Made least significant first; reverse in place.
    while (first_digit < p) {
        const char t = *p;
        *p-- = *first_digit;
        *first_digit++ = t;
    }
    return buffer;
}

namespace {

constexpr int kGroupedWidth = 26;

// Fills buffer[0..25] from the right; returns the index of the first
// character written. With fill, every position is written ('0' once the
// digits are used up); without, writing stops with the last digit.
int group_digits(uint64_t value, char* buffer, int radix, bool fill)
{
    char digits[72];
    u64_to_text(value, digits, radix, false);
    int remaining = static_cast<int>(strlen(digits));
    int out = kGroupedWidth;
    buffer[out] = '\0';
    int placed = 0;
    while (out > 0) {
        if (!fill && remaining == 0)
            break;
        if (placed > 0 && placed % 3 == 0) {
            if (!fill && remaining == 0)
                break;
            buffer[--out] = ',';
            if (out == 0)
                break;
        }
        buffer[--out] = remaining > 0 ? digits[--remaining] : '0';
        ++placed;
    }
    return out;
}

} // namespace

char* format_grouped(uint64_t value, char* buffer, int radix)
{
    group_digits(value, buffer, radix, true);
    return buffer;
}

char* format_grouped_trimmed(uint64_t value, char* buffer, int radix)
{
    return buffer + group_digits(value, buffer, radix, false);
}

char* signed_text(int64_t value, char* buffer, int radix)
{
    return u64_to_text(static_cast<uint64_t>(value), buffer, radix, radix == 10 && value < 0);
}

char* unsigned_text(uint64_t value, char* buffer, int radix)
{
    return u64_to_text(value, buffer, radix, false);
}

} // namespace rovance
