#include "blocktext/bb_pool.h"

namespace parvell {

void key_blocks(const uint8_t* text, uint32_t count, uint32_t order, KeyedBlock* out)
{
    const BlockKey key(order);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = {key(text + i), i, 0};
}

int32_t qv_gain(uint32_t n, uint32_t distinct, uint32_t order)
{
    // Signed 32-bit as the report prints it; every term fits for texts up to
    // the 384 MiB limit and pools up to 16,777,216 blocks of 8 bytes.
    const int64_t gain = int64_t{n} - 3 * int64_t{n / order} - int64_t{distinct} * order - int64_t{n % order};
    return static_cast<int32_t>(gain);
}

} // namespace parvell
