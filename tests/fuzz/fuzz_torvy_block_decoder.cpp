// TORVY's decoder trusts its blocks, so what it must survive is every block
// the compressor can make: any input, at any level, must come back intact.
#include "lz77/torvy/block_compressor.h"
#include "lz77/torvy/block_decoder.h"
#include "lz77/torvy/code_tables.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables = (torvy::init_code_tables(), true);
    (void)tables;
    if (size == 0)
        return 0;
    // The first byte picks the level, from "first candidate only" upwards.
    const int32_t level = data[0] % 20;
    ++data;
    --size;

    std::vector<uint8_t> in(data, data + size);
    in.resize(size + torvy::kSlack);
    std::vector<uint8_t> tokens(2 * size + torvy::kSlack);
    const uint8_t* end = torvy::compress_block(in.data(), tokens.data(), size, level);
    const size_t token_size = static_cast<size_t>(end - tokens.data());
    if (token_size > 2 * size)
        abort();
    tokens.resize(token_size + torvy::kSlack);

    std::vector<uint8_t> out(size + torvy::kSlack);
    const uint8_t* out_end = torvy::decompress_block(tokens.data(), tokens.data() + token_size, out.data());
    if (static_cast<size_t>(out_end - out.data()) != size || memcmp(out.data(), data, size) != 0)
        abort();
    return 0;
}
