#pragma once
// The benchmark's timing arithmetic, in the integer forms its report lines
// have always used, so that numbers compare across runs and builds.

#include <cstdint>

namespace vornax {

// Clock difference as a signed 32-bit value, plus 1.0: never zero.
double elapsedClocks(int32_t start, int32_t end);

// Clocks per run over 2^shift repetitions: (E >> shift) + 1.
int32_t clocksPerRun(double elapsed, int shift);

// Clocks of a single timed run: E truncated, no shift, no added 1.
int32_t clocksOfOneRun(double elapsed);

// (bytes / clocks) >> 10 in signed 32-bit arithmetic.
uint32_t kbPerClock(int32_t bytes, int32_t clocks);

// (n * factor) / ((total E >> shift) + 1), unsigned 64-bit, then >> 10.
uint32_t averageKbPerClock(int32_t textLength, uint32_t factor, double totalElapsed, int shift);

} // namespace vornax
