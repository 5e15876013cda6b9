#pragma once
#include <cstdint>

namespace platform {

// Bytes of memory this process can be given at most: physical memory plus
// swap, or less where an address-space (RLIMIT_AS) or data-segment
// (RLIMIT_DATA) limit is set. Linux grants anonymous memory lazily and
// kills the process once it touches more than there is, so a request
// larger than this is better refused up front. Never 0 (no limit when the
// system cannot say).
uint64_t obtainableMemoryBytes();

} // namespace platform
