#pragma once
#include <cstdint>

namespace platform {

// The Windows runtime's clock(): wall-clock milliseconds since the process
// started. (On Linux clock() is processor time, which is not what the
// programs' timings mean.) Truncated to 32 bits like the original clock_t.
int32_t runtimeClock();

// Milliseconds per runtime clock tick, the runtime's CLOCKS_PER_SEC.
constexpr int32_t kRuntimeClocksPerSec = 1000;

} // namespace platform
