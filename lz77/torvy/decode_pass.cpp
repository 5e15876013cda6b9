/*
 * Decodes each compressed block over its own input block and compares the resulting length; a
 * mismatch is printed and makes the result false, yet the pass goes on to the remaining blocks.
 */
#include "lz77/torvy/decode_pass.h"

#include "lz77/torvy/block_decoder.h"
#include "lz77/torvy/block_lists.h"

#include <cstdio>

namespace torvy {

std::vector<ByteArray> input_blocks;
std::vector<ByteArray> compressed_blocks;

bool decode_pass(BlockTotals* totals)
{
    bool all_right = true;
    for (size_t k = 0; k < input_blocks.size(); ++k) {
        ByteArray& target = input_blocks[k];
        const ByteArray& tokens = compressed_blocks[k];
        // Both vectors must hold at least kSlack bytes, or the subtraction wraps around.
        const int64_t size = static_cast<int64_t>(target.size() - kSlack);
        const uint8_t* end = decode_tokens(tokens.data(), tokens.data() + tokens.size() - kSlack, target.data());
        // Totals are added to, not reset, and include blocks that fail the check below.
        if (totals != nullptr) {
            totals->uncompressed += size;
            totals->compressed += static_cast<int64_t>(tokens.size() - kSlack);
        }
        // Only the length can be checked: the decoder overwrites the input
        // it would be compared with.
        if (end - target.data() != size) {
            printf("decompress failed\n");
            all_right = false;
        }
    }
    return all_right;
}

} // namespace torvy
