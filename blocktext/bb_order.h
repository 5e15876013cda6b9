#pragma once
#include <cstdint>

namespace parvell {

// Length of a building block in bytes. One process-wide value, read by the
// comparators at every call; the program uses 7.
extern uint32_t BB_Order;

} // namespace parvell
