/*
 * Wraps the inline decode_tokens loop in an ordinary, separately callable function.
 */
#include "lz77/torvy/block_decoder.h"

namespace torvy {

uint8_t* decompress_block(const uint8_t* tokens, const uint8_t* tokens_end, uint8_t* out)
{
    return decode_tokens(tokens, tokens_end, out);
}

} // namespace torvy
