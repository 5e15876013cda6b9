#pragma once
#include <cstdint>

namespace tesk {

// The r and t commands. Raised errors reach the caller.
void runConfig();

// A trace input: decimal, or hex after "x" (also "0x"), with an optional
// "-" before the digits.
int32_t parseNumber(const char* text);

} // namespace tesk
