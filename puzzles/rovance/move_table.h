#pragma once
#include <cstdint>

namespace rovance {

// Row s: the knight's targets from square s in the order the search tries
// them (Warnsdorff order, fixed once for the empty board), ended by 0.
// Square 1 is A8, 8 is H8, 57 is A1, 64 is H1; row 0 is all zero.
extern const int32_t list[65][9];

} // namespace rovance
