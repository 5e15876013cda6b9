/*
 * Turns pairs of clock readings into clocks per run and KB per clock with truncating integer
 * steps; the added 1 in the per-run forms keeps short timings from giving a zero divisor.
 */
#include "search/driver/report_arithmetic.h"

namespace vornax {

double elapsedClocks(int32_t start, int32_t end)
{
    // Unsigned subtraction carries over a wrap of the counter: from 2147483640 to -2147483646 is
    // 10.
    const auto difference = static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
    return double(difference) + 1.0;
}

int32_t clocksPerRun(double elapsed, int shift)
{
    return (static_cast<int32_t>(elapsed) >> shift) + 1;
}

int32_t clocksOfOneRun(double elapsed)
{
    return static_cast<int32_t>(elapsed);
}

uint32_t kbPerClock(int32_t bytes, int32_t clocks)
{
    return static_cast<uint32_t>((bytes / clocks) >> 10);
}

uint32_t averageKbPerClock(int32_t textLength, uint32_t factor, double totalElapsed, int shift)
{
    const uint64_t bytes = uint64_t(int64_t(textLength)) * factor;
    const uint64_t clocks = uint64_t(int64_t((static_cast<int32_t>(totalElapsed) >> shift) + 1));
    return static_cast<uint32_t>((bytes / clocks) >> 10);
}

} // namespace vornax
