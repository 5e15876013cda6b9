// Feeds arbitrary chunks to the decoder of each level. The first byte picks
// the level and how much room the destination has; the rest is the chunk,
// copied into a buffer of exactly its size so that any stray read shows.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fastarc/codec/falvex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<falvex::CompressState> state(new falvex::CompressState());
    if (size < 1) return 0;
    const int level = data[0] % 3 + 1;
    std::vector<uint8_t> chunk(data + 1, data + size);
    size_t capacity = 1u << 16;
    if (chunk.size() >= falvex::FVX_HEADER_PEEK) {
        // Mostly exactly the declared size, sometimes a little less.
        const uint32_t declared = falvex::fvx_stored_uncompressed_size(chunk.data());
        capacity = declared <= (1u << 20) ? declared : (1u << 20);
        if ((data[0] / 3) % 4 == 3 && capacity > 0) capacity -= 1 + data[0] % 7 % capacity;
    }
    std::vector<uint8_t> output(capacity);
    const uint32_t restored =
        falvex::fvx_decompress(level, *state, chunk.data(), chunk.size(), output.data(), output.size());
    if (restored > capacity) __builtin_trap();
    return 0;
}
