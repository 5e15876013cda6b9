// Compresses the input at every level into exactly size + 400 bytes and
// checks that each chunk restores it byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fastarc/codec/falvex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One state serves every level and input with no reset here, so each call runs on whatever
    // earlier ones left in it.
    static std::unique_ptr<falvex::CompressState> state(new falvex::CompressState());
    if (size == 0) return 0;
    std::vector<uint8_t> input(data, data + size);
    for (int level = 1; level <= 3; ++level) {
        std::vector<uint8_t> chunk(size + falvex::FVX_DESTINATION_SLACK);
        const uint32_t chunk_size =
            falvex::fvx_compress(level, *state, input.data(), chunk.data(), static_cast<uint32_t>(size));
        if (chunk_size < falvex::FVX_MIN_CHUNK_SIZE || chunk_size > chunk.size()) __builtin_trap();
        // Drops the unused tail, so the decoder gets chunk_size as the chunk's length and not the
        // whole buffer's.
        chunk.resize(chunk_size);
        std::vector<uint8_t> output(size);
        // The output has no spare room: a 10-byte input must come back as 10 in a 10-byte buffer.
        if (falvex::fvx_decompress(level, *state, chunk.data(), chunk.size(), output.data(), size) != size)
            __builtin_trap();
        if (std::memcmp(output.data(), input.data(), size) != 0) __builtin_trap();
    }
    return 0;
}
