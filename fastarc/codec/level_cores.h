#pragma once
// The per-level cores behind the chunk frame. Each compression core writes a
// token stream at body and returns its length (at least 9), or 0 when it
// gives up; each decompression core restores a token stream whose body
// starts at offset body in a chunk of chunk_size bytes and returns the
// uncompressed size, or 0 for a malformed stream. Counters arrive cleared.

#include <cstddef>
#include <cstdint>

namespace falvex::detail {

// Table sizes, in 32-bit words and one-byte counters.
namespace level1 {
inline constexpr size_t kCompressWords = 4096 * 2; // bytes and position
inline constexpr size_t kDecompressWords = 4096;
inline constexpr size_t kCounters = 4096;
size_t fvx_compress_core(const uint8_t* source, uint8_t* body, uint32_t size, uint32_t* table,
                         uint8_t* counters);
uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size, uint32_t* table);
} // namespace level1

namespace level2 {
inline constexpr size_t kWords = 2048 * 4;
inline constexpr size_t kCounters = 2048;
size_t fvx_compress_core(const uint8_t* source, uint8_t* body, uint32_t size, uint32_t* table,
                         uint8_t* counters);
uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size, uint32_t* table,
                             uint8_t* counters);
} // namespace level2

namespace level3 {
inline constexpr size_t kWords = 4096 * 16;
inline constexpr size_t kCounters = 4096;
size_t fvx_compress_core(const uint8_t* source, uint8_t* body, uint32_t size, uint32_t* table,
                         uint8_t* counters);
uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size);
} // namespace level3

} // namespace falvex::detail
