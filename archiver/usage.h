#pragma once
#include <string>

namespace tesk {

// Banner and help text, with the processor count shown as -t's default.
std::string usageText(int processors);

// Prints the usage text on standard error and ends the process with 1.
[[noreturn]] void usage();

} // namespace tesk
