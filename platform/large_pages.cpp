/*
 * Narrows a byte range to the aligned 2 MiB blocks that lie wholly inside it and passes those to
 * madvise.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

} // namespace

void adviseLargePages(void* data, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    // The start rounds up and the end rounds down: 3 MiB to 9 MiB becomes 4 MiB to 8 MiB, and 1
    // MiB to 3 MiB leaves nothing.
    const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // a hint; failure changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace platform
