#pragma once
#include <cstddef>

namespace platform {

// Asks the system to back a large, randomly accessed region with huge
// pages, cutting the page-table misses of hash-table lookups. Only a hint:
// does nothing where the system cannot.
void adviseHugePages(void* start, size_t bytes);

} // namespace platform
