/*
 * Takes the smallest of three figures, where UINT64_MAX stands for no known limit, so a query that
 * fails never lowers the result.
 */
#include "platform/obtainable_memory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>

namespace platform {

namespace {

uint64_t installedMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return UINT64_MAX;
    const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const uint64_t pages = static_cast<uint64_t>(info.totalram) + static_cast<uint64_t>(info.totalswap);
    if (pages == 0)
        return UINT64_MAX;
    // The totals count units of mem_unit bytes; a product that would overflow is capped instead of
    // wrapping to a small number.
    return pages > UINT64_MAX / unit ? UINT64_MAX : pages * unit;
}

uint64_t limitBytes(int resource)
{
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    // A limit of 0 is reported as 1, which keeps the result above 0.
    return std::max<uint64_t>(limit.rlim_cur, 1);
}

} // namespace

uint64_t obtainableMemoryBytes()
{
    // Read on every call: a limit may be set while the program runs.
    return std::min({installedMemoryBytes(), limitBytes(RLIMIT_AS), limitBytes(RLIMIT_DATA)});
}

} // namespace platform
