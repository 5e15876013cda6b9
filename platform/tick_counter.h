#pragma once
#include <cstdint>

namespace platform {

// The system's millisecond tick counter (GetTickCount): milliseconds of the
// monotonic clock, kept to 32 bits so that differences wrap as callers
// expect.
uint32_t tickCount();

// Gives the rest of the time slice to another ready thread (Sleep(0)).
void yieldProcessor();

} // namespace platform
