/*
 * Tries three sources in order, the environment, the affinity mask and the online count, and takes
 * the first that gives at least 1.
 */
#include "platform/processor_count.h"

#include "platform/decimal_arg.h"

#include <cstdlib>
#include <sched.h>
#include <unistd.h>

namespace platform {

int processorCount()
{
    if (const char* text = std::getenv("NUMBER_OF_PROCESSORS")) {
        const int32_t n = leadingDecimal(text);
        if (n >= 1)
            return n;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n >= 1)
            return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Failure (-1) becomes 1, so callers can divide by the result.
    return online >= 1 ? static_cast<int>(online) : 1;
}

} // namespace platform
