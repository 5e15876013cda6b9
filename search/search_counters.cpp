/*
 * Keeps the running totals of the searches and passes each finished table path to the installed
 * writer. Nothing here resets the totals, so they grow across runs until a caller clears them.
 */
#include "search/search_counters.h"

namespace vornax {

int64_t Search_Hits = 0;
uint64_t Skip_Performance_Sum = 0;
uint64_t Skip_Iterations_Sum = 0;

namespace {
SkipLineWriter skipLineWriter = nullptr;
}

void setSkipLineWriter(SkipLineWriter writer)
{
    skipLineWriter = writer;
}

int64_t skipPercent(uint32_t n, uint32_t skips)
{
    if (skips == 0)
        return 0;
    // With n = 1000 and 300 skips this gives 333.
    return static_cast<int64_t>(double(n) / double(skips) * 100.0);
}

void reportSkips(uint32_t n, uint32_t skips)
{
    const int64_t percent = skipPercent(n, skips);
    Skip_Performance_Sum += static_cast<uint64_t>(percent);
    Skip_Iterations_Sum += skips;
    if (skipLineWriter)
        skipLineWriter(percent, skips);
}

} // namespace vornax
