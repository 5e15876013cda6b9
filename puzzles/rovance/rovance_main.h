#pragma once
#include <cstdint>

namespace rovance {

// The board position of a "c7"/"C7"-style argument (1 = A8 .. 64 = H1), or
// 0 when the text is not a square. Only the first two characters count.
int32_t parse_square(const char* text);

// The mode letter of the optional second argument.
int32_t parse_mode(const char* text);

int rovance_main(int argc, char** argv);

} // namespace rovance
