#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace haldor {

// The "Calculations took ..." line and, from a minute on, the "Equals ..."
// line, for a whole number of seconds.
std::string elapsed_text(int32_t seconds);

// Prints the end time in ctime form and the elapsed time.
void report_elapsed(FILE* out, time_t start, time_t end);

} // namespace haldor
