/*
 * Turns the monotonic clock into 32-bit milliseconds, which wrap after about 49.7 days, and yields
 * the processor on request.
 */
#include "platform/tick_counter.h"

#include <ctime>
#include <sched.h>

namespace platform {

uint32_t tickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void yieldProcessor()
{
    sched_yield();
}

} // namespace platform
