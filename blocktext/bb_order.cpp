#include "blocktext/bb_order.h"

namespace parvell {

uint32_t BB_Order = 7;

} // namespace parvell
