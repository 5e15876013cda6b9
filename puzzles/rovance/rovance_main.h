#pragma once
#include <cstdint>

namespace rovance {

// The board position of a "c7"/"C7"-style argument (1 = A8 .. 64 = H1), or
// 0 when the text is not a square. Only the first two characters count.
int32_t parse_square(const char* text);

// The mode letter of the optional second argument.
int32_t parse_mode(const char* text);

int rovance_main(int argc, char** argv);

// The exit code of a run whose output could not all be written, whatever
// it would have ended with otherwise: none of the run's own codes (0, 1
// for the T mode's last tour, 13 for a bad square).
constexpr int kLostOutputExit = 2;

// Flushes and closes standard output and gives the exit code: code, or
// kLostOutputExit (with the reason on standard error) when anything
// written to standard output was lost.
int exit_code_after_output(int code);

} // namespace rovance
