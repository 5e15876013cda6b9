/*
 * Parses a leading decimal by accumulating in 64 bits and clamping only at the end, so that no
 * step overflows.
 */
#include "platform/decimal_arg.h"

#include <cctype>
#include <limits>

namespace platform {

int32_t leadingDecimal(const char* text)
{
    if (text == nullptr)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    int64_t value = 0;
    // One past INT32_MAX, so that -2147483648 keeps its exact value.
    const int64_t cap = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    while (*p >= '0' && *p <= '9') {
        // Stops growing at the cap but still consumes digits: 99999999999 stays at 9999999999 and
        // is clamped below.
        if (value < cap)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (value > cap)
        value = cap;
    if (negative)
        return static_cast<int32_t>(-value);
    return value >= cap ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

} // namespace platform
