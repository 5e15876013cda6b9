#pragma once
// Falvex: the archiver's LZ codec. One call turns one buffer into one
// self-describing chunk (or back) with no memory of earlier buffers.
//
// Chunk = header + body. Header byte 0 is the flags byte; then either two
// 8-bit fields (short form, uncompressed size below 216) or two 32-bit
// little-endian fields (long form): the whole chunk's size, header included,
// and the uncompressed size. The body is the input unchanged (stored) or a
// token stream in groups under 32-bit control words.
//
// The codec does no I/O and keeps no globals: every call works on the
// caller's state, source and destination, so threads may run it at once as
// long as each owns its state.

#include <cstddef>
#include <cstdint>

namespace falvex {

// ---- chunk header layout -------------------------------------------------

inline constexpr uint8_t FVX_FLAG_COMPRESSED = 0x01; // body is a token stream
inline constexpr uint8_t FVX_FLAG_LONG_HEADER = 0x02; // 32-bit size fields
inline constexpr uint8_t FVX_FLAG_MARK = 0x40;        // always set
inline constexpr int FVX_LEVEL_SHIFT = 2;             // bits 2-3: level
inline constexpr uint8_t FVX_LEVEL_MASK = 0x0C;

inline constexpr size_t FVX_SHORT_HEADER_SIZE = 3;
inline constexpr size_t FVX_LONG_HEADER_SIZE = 9;
// Uncompressed sizes from here up take the long header.
inline constexpr uint32_t FVX_LONG_HEADER_FROM = 216;
// Every chunk is at least this long, so a reader may always fetch the first
// FVX_HEADER_PEEK bytes before it knows which header form it holds.
inline constexpr size_t FVX_MIN_CHUNK_SIZE = 12;
inline constexpr size_t FVX_HEADER_PEEK = 9;
inline constexpr size_t FVX_MIN_BODY_SIZE = 9;

// Largest input one call accepts (2^32 - 401), so that even a stored chunk's
// size fits the 32-bit field.
inline constexpr uint32_t FVX_MAX_INPUT_SIZE = 4294966895u;
// A compression destination must hold the input size plus this much.
inline constexpr size_t FVX_DESTINATION_SLACK = 400;

inline constexpr int FVX_MIN_LEVEL = 1;
inline constexpr int FVX_MAX_LEVEL = 3;

// Level named by a chunk's flags byte (0 for a byte that names none).
inline int fvx_chunk_level(uint8_t flags) { return (flags & FVX_LEVEL_MASK) >> FVX_LEVEL_SHIFT; }

inline size_t fvx_header_size(uint8_t flags) {
    return (flags & FVX_FLAG_LONG_HEADER) ? FVX_LONG_HEADER_SIZE : FVX_SHORT_HEADER_SIZE;
}

// The chunk-size field of a header; reads at most FVX_HEADER_PEEK bytes.
uint32_t fvx_stored_chunk_size(const uint8_t* chunk);
// The uncompressed-size field of a header; reads at most FVX_HEADER_PEEK bytes.
uint32_t fvx_stored_uncompressed_size(const uint8_t* chunk);

// ---- codec state ---------------------------------------------------------

// Scratch area owned by the caller and handed to every call, allocated once
// per caller (it is too big to set up per chunk). Nothing in it is trusted
// from one call to the next, and it needs no repair after a failed call.
// One area of this size serves every level in both directions.
inline constexpr size_t FVX_STATE_SIZE = 266256;

struct CompressState {
    unsigned char area[FVX_STATE_SIZE];
};

// ---- the codec -----------------------------------------------------------
//
// fvx_compress: compresses size bytes of source into destination, which must
// hold size + FVX_DESTINATION_SLACK bytes. Returns the chunk size, header
// included, or 0 (nothing written) when size is 0 or above
// FVX_MAX_INPUT_SIZE. Input that does not shrink is stored unchanged.
//
// fvx_decompress: restores the chunk held in the chunk_bytes bytes at chunk
// into destination, which holds destination_capacity bytes. Returns the
// uncompressed size, or 0 when the chunk is malformed: shorter than its
// header or than the chunk size it declares, declaring more than
// destination_capacity, or carrying a token stream that runs out or points
// outside the output. It never reads or writes outside the two buffers,
// whatever the chunk says. Only bits 0 and 1 of the flags are read; which
// level to call is the caller's business (fvx_chunk_level).

namespace level1 {
uint32_t fvx_compress(CompressState& state, const uint8_t* source, uint8_t* destination, uint32_t size);
uint32_t fvx_decompress(CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity);
} // namespace level1

namespace level2 {
uint32_t fvx_compress(CompressState& state, const uint8_t* source, uint8_t* destination, uint32_t size);
uint32_t fvx_decompress(CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity);
} // namespace level2

namespace level3 {
uint32_t fvx_compress(CompressState& state, const uint8_t* source, uint8_t* destination, uint32_t size);
uint32_t fvx_decompress(CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity);
} // namespace level3

// By level number 1 to 3; any other level returns 0 and touches nothing.
uint32_t fvx_compress(int level, CompressState& state, const uint8_t* source, uint8_t* destination,
                      uint32_t size);
uint32_t fvx_decompress(int level, CompressState& state, const uint8_t* chunk, size_t chunk_bytes,
                        uint8_t* destination, size_t destination_capacity);

} // namespace falvex
