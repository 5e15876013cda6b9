#include "bitpredict/common/logistic.h"

namespace bitpredict {

// The table is a compile-time constant; these checks pin the values both
// file formats depend on.
static_assert(logistic(0) == 2047 && logistic(-2047) == 1 && logistic(2047) == 4094);
static_assert(logit_table[0] == -2047 && logit_table[1] == -2047);
static_assert(logit_table[2047] == 0 && logit_table[2048] == 1);
static_assert(logit_table[4094] == 1984 && logit_table[4095] == 2047);

} // namespace bitpredict
