#pragma once
#include <cstddef>

namespace platform {

// Asks for the whole pages inside [data, data + bytes) to be backed by large
// pages where the system offers them on request. A hint: nothing changes
// for the program but the cost of address translation on random access to
// big tables. Small ranges are left alone.
void adviseLargePages(void* data, size_t bytes);

} // namespace platform
