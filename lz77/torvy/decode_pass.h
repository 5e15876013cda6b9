#pragma once
// One timing pass of the benchmark: every block decoded from memory back
// into its own input element.

#include <cstdint>

namespace torvy {

struct BlockTotals {
    int64_t uncompressed = 0;
    int64_t compressed = 0;
};

// Decodes all of compressed_blocks into input_blocks. Adds the block sizes to
// `totals` when it is given. Prints "decompress failed" for each block whose
// decoded length is not its input's; returns false when any was.
bool decode_pass(BlockTotals* totals);

} // namespace torvy
