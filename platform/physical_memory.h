#pragma once
#include <cstdint>

namespace platform {

// Bytes of physical memory in the machine; an allocation larger than this can
// only succeed by overcommitment. Never 0 (falls back to no limit when the
// system cannot say).
uint64_t physicalMemoryBytes();

} // namespace platform
