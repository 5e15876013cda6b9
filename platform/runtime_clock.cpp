#include "platform/runtime_clock.h"

#include <ctime>

namespace platform {
namespace {

int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Taken during static initialisation, so the count starts with the process
// rather than with the first reading.
const int64_t processStartMs = monotonicMs();

} // namespace

int32_t runtimeClock()
{
    return static_cast<int32_t>(static_cast<uint32_t>(monotonicMs() - processStartMs));
}

} // namespace platform
