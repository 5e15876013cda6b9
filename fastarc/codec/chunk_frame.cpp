// The chunk frame around the level cores: header, stored form and the
// checks that keep a hostile header from steering the decoder.

#include <cstring>

#include "fastarc/codec/byte_access.h"
#include "fastarc/codec/falvex.h"
#include "fastarc/codec/level_cores.h"
#include "fastarc/codec/state_layout.h"

namespace falvex {

using detail::load32;
using detail::store32;

// Picks the field by the flags byte alone and checks no bounds, so the caller must already hold
// the whole header: read_header tests the length first. The long field is bytes 1 to 4, the short
// one byte 1.
uint32_t fvx_stored_chunk_size(const uint8_t* chunk) {
    return (chunk[0] & FVX_FLAG_LONG_HEADER) ? load32(chunk + 1) : chunk[1];
}

uint32_t fvx_stored_uncompressed_size(const uint8_t* chunk) {
    return (chunk[0] & FVX_FLAG_LONG_HEADER) ? load32(chunk + 5) : chunk[2];
}

namespace {

// Runs core into the body; stores the input when the core gives up.
template <class Core>
uint32_t compress_frame(int level, const uint8_t* source, uint8_t* destination, uint32_t size,
                        uint8_t* counters, size_t counter_count, Core core) {
    // Refused before anything is written, so a result of 0 leaves both the destination and the
    // counters as they were.
    if (size == 0 || size > FVX_MAX_INPUT_SIZE) return 0;
    // Below the limit both sizes fit in one byte each: a stored chunk of 215 bytes is 218 long
    // with its 3-byte header. The form has to be settled before the core runs, because it fixes
    // where the body begins.
    const bool long_header = size >= FVX_LONG_HEADER_FROM;
    const size_t header = long_header ? FVX_LONG_HEADER_SIZE : FVX_SHORT_HEADER_SIZE;
    // Only the counters are cleared: a slot counts as filled through them.
    std::memset(counters, 0, counter_count);
    // The core writes straight to the body's final place, so a successful result needs no copying.
    // The header follows later, as its flags and chunk size depend on the outcome.
    size_t body = core(destination + header);
    uint8_t flags = static_cast<uint8_t>(FVX_FLAG_MARK | (level << FVX_LEVEL_SHIFT));
    // A body length of 0 means that the core gave up. The stored copy starts at the same place and
    // overwrites whatever tokens were already there.
    if (body == 0) {
        std::memcpy(destination + header, source, size);
        body = size;
    } else {
        flags |= FVX_FLAG_COMPRESSED;
    }
    // The sum fits in 32 bits even for the largest stored input: 4294966895 + 9 is 4294966904. As
    // an example, 1000 bytes stored at level 2 give a chunk size of 1009 and a flags byte of 0x4A,
    // made of mark 0x40, level 0x08 and long header 0x02.
    const uint32_t chunk_size = static_cast<uint32_t>(header + body);
    destination[0] = flags;
    if (long_header) {
        destination[0] |= FVX_FLAG_LONG_HEADER;
        store32(destination + 1, chunk_size);
        store32(destination + 5, size);
    } else {
        destination[1] = static_cast<uint8_t>(chunk_size);
        destination[2] = static_cast<uint8_t>(size);
    }
    return chunk_size;
}

// What the header declares, filled in by read_header. The values come from the chunk itself, so
// use them only after read_header has returned true; on false some fields may be unset.
struct ChunkView {
    size_t header;
    size_t chunk_size;
    uint32_t uncompressed_size;
    bool compressed;
};

// False for a chunk that cannot be restored whatever its body holds: cut
// inside its header, shorter than the size it declares, declaring more
// output than the destination holds, or none at all (no chunk the codec
// writes restores to 0 bytes, and 0 is the failure result anyway).
bool read_header(const uint8_t* chunk, size_t chunk_bytes, size_t capacity, ChunkView& view) {
    // The order of the tests matters: the flags byte must be there before it can tell the header's
    // length, and the whole header before its size fields are read.
    if (chunk_bytes < 1) return false;
    view.header = fvx_header_size(chunk[0]);
    if (chunk_bytes < view.header) return false;
    view.chunk_size = fvx_stored_chunk_size(chunk);
    view.uncompressed_size = fvx_stored_uncompressed_size(chunk);
    view.compressed = (chunk[0] & FVX_FLAG_COMPRESSED) != 0;
    // Bytes after the declared end are accepted and ignored, so a chunk may sit at the front of a
    // larger buffer. The second test also keeps the subtraction for stored chunks below from
    // wrapping around.
    if (view.chunk_size > chunk_bytes || view.chunk_size < view.header) return false;
    if (view.uncompressed_size == 0 || view.uncompressed_size > capacity) return false;
    // A stored body must supply every byte that will be copied: a 3-byte header with chunk size 7
    // and uncompressed size 5 leaves only 4 and is refused. A longer body passes, and its surplus
    // is not copied.
    if (!view.compressed && view.chunk_size - view.header < view.uncompressed_size) return false;
    return true;
}

// Stored chunks are finished here without the level core, so they restore the same way whichever
// level is called. The core sees only a view that passed read_header, and its own result, 0 for
// failure, is handed on unchanged.
template <class Core>
uint32_t decompress_frame(const uint8_t* chunk, size_t chunk_bytes, uint8_t* destination,
                          size_t capacity, Core core) {
    ChunkView view;
    if (!read_header(chunk, chunk_bytes, capacity, view)) return 0;
    if (!view.compressed) {
        std::memcpy(destination, chunk + view.header, view.uncompressed_size);
        return view.uncompressed_size;
    }
    return core(view);
}

} // namespace

namespace level1 {
using Compress = detail::TableLayout<detail::level1::kCompressWords, detail::level1::kCounters>;
using Decompress = detail::TableLayout<detail::level1::kDecompressWords, 0>;

// The body lambda captures the tables by reference, and compress_frame has cleared these same
// counters by the time it calls the lambda.
uint32_t fvx_compress(CompressState& state, const uint8_t* source, uint8_t* destination, uint32_t size) {
    return compress_frame(1, source, destination, size, Compress::counters(state),
                          detail::level1::kCounters, [&](uint8_t* body) {
                              return detail::level1::fvx_compress_core(
                                  source, body, size, Compress::positions(state),
                                  Compress::counters(state));
                          });
}

// Unlike level 2, this layout has no counters and nothing is cleared first. The position table may
// hold leftovers from an earlier call in either direction, so the core has to check the distances
// it derives from it.
uint32_t fvx_decompress(CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity) {
    return decompress_frame(chunk, chunk_bytes, destination, destination_capacity,
                            [&](const ChunkView& view) {
                                return detail::level1::fvx_decompress_core(
                                    chunk, view.chunk_size, view.header, destination,
                                    view.uncompressed_size, Decompress::positions(state));
                            });
}
} // namespace level1

namespace level2 {
using Tables = detail::TableLayout<detail::level2::kWords, detail::level2::kCounters>;

// Both directions of this level use one table layout, so a compression and a decompression running
// at the same time need separate states.
uint32_t fvx_compress(CompressState& state, const uint8_t* source, uint8_t* destination, uint32_t size) {
    return compress_frame(2, source, destination, size, Tables::counters(state),
                          detail::level2::kCounters, [&](uint8_t* body) {
                              return detail::level2::fvx_compress_core(
                                  source, body, size, Tables::positions(state),
                                  Tables::counters(state));
                          });
}

uint32_t fvx_decompress(CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity) {
    return decompress_frame(chunk, chunk_bytes, destination, destination_capacity,
                            [&](const ChunkView& view) {
                                uint8_t* counters = Tables::counters(state);
                                // Counters left by an earlier call would make old slots look
                                // filled, so they are reset before decoding. Stored chunks do not
                                // reach this lambda and skip that cost.
                                std::memset(counters, 0, detail::level2::kCounters);
                                uint32_t restored = detail::level2::fvx_decompress_core(
                                    chunk, view.chunk_size, view.header, destination,
                                    view.uncompressed_size, Tables::positions(state), counters);
                                std::memset(counters, 0, detail::level2::kCounters);
                                return restored;
                            });
}
} // namespace level2

namespace level3 {
using Tables = detail::TableLayout<detail::level3::kWords, detail::level3::kCounters>;

uint32_t fvx_compress(CompressState& state, const uint8_t* source, uint8_t* destination, uint32_t size) {
    return compress_frame(3, source, destination, size, Tables::counters(state),
                          detail::level3::kCounters, [&](uint8_t* body) {
                              return detail::level3::fvx_compress_core(
                                  source, body, size, Tables::positions(state),
                                  Tables::counters(state));
                          });
}

// This level's decoder takes no tables. The state stays in the signature, unnamed, so that the
// dispatcher can call all three levels alike.
uint32_t fvx_decompress(CompressState&, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity) {
    return decompress_frame(chunk, chunk_bytes, destination, destination_capacity,
                            [&](const ChunkView& view) {
                                // The core gets the chunk's declared size instead of chunk_bytes,
                                // as at the other levels, so its input ends with this chunk even
                                // if more data follows in the buffer.
                                return detail::level3::fvx_decompress_core(
                                    chunk, view.chunk_size, view.header, destination,
                                    view.uncompressed_size);
                            });
}
} // namespace level3

// An unknown level gives the same 0 as a refused size, so the caller cannot tell the two apart by
// the result.
uint32_t fvx_compress(int level, CompressState& state, const uint8_t* source, uint8_t* destination,
                      uint32_t size) {
    switch (level) {
    case 1: return level1::fvx_compress(state, source, destination, size);
    case 2: return level2::fvx_compress(state, source, destination, size);
    case 3: return level3::fvx_compress(state, source, destination, size);
    default: return 0;
    }
}

// The level is taken from the argument and not compared with the chunk's flags. A caller that
// passes on fvx_chunk_level gets 0 here for a flags byte that names no level, even if the chunk is
// a stored one.
uint32_t fvx_decompress(int level, CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity) {
    switch (level) {
    case 1: return level1::fvx_decompress(state, chunk, chunk_bytes, destination, destination_capacity);
    case 2: return level2::fvx_decompress(state, chunk, chunk_bytes, destination, destination_capacity);
    case 3: return level3::fvx_decompress(state, chunk, chunk_bytes, destination, destination_capacity);
    default: return 0;
    }
}

} // namespace falvex
