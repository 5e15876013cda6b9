#pragma once
#include <cstdint>

namespace platform {

// atoi's reading of a command-line number (optional blanks, an optional sign,
// then leading digits; no digits gives 0) without its undefined overflow:
// values beyond the 32-bit range saturate at INT32_MIN / INT32_MAX.
int32_t leadingDecimal(const char* text);

} // namespace platform
