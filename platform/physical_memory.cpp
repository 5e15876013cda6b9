/*
 * Multiplies page count by page size on the first call and keeps the product for later ones.
 */
#include "platform/physical_memory.h"

#include <unistd.h>

namespace platform {

uint64_t physicalMemoryBytes()
{
    static const uint64_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        // Tested while still signed, since sysconf reports failure as -1.
        if (pages <= 0 || pageSize <= 0)
            return UINT64_MAX;
        return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    }();
    return bytes;
}

} // namespace platform
