#pragma once
// The QV file: a 270-byte text header, BB_Order (1 byte), Original_Size and
// BB length (4 bytes each, little-endian), the pool of distinct blocks, one
// 3-byte pool index (a triad) per whole block of the text, then the bytes
// left over. Everything a reader needs to trust a file before using it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace parvell {

constexpr size_t kHeaderSize = 270;
constexpr size_t kFieldsSize = 9;
constexpr size_t kPoolOffset = kHeaderSize + kFieldsSize;  // 279
constexpr size_t kTriadSize = 3;
constexpr uint32_t kMaxOrder = 8;           // a block moves as one 64-bit word
constexpr uint32_t kMaxBBs = 16777216;      // what a 24-bit index addresses

// The buffers of a run, as large as the formats allow.
constexpr size_t kTextBufferSize = 402653185;      // 384 MiB + 1
constexpr uint64_t kMaxTextSize = kTextBufferSize - 1;
constexpr size_t kPoolBufferSize = 805306368;      // 768 MiB
constexpr size_t kDecodingBufferSize = 671088641;  // 640 MiB + 1
// Spare bytes behind the text and decoding buffers: the decoder moves whole
// 64-bit words, which reach up to 7 bytes past a block, and loads each
// triad as 32 bits.
constexpr size_t kWideMoveSlack = 16;

// The 270 header bytes, ending with the byte 26.
const std::string& qv_header();

struct QvFields {
    uint32_t order = 0;
    uint32_t original_size = 0;
    uint32_t pool_length = 0;

    uint32_t block_count() const { return original_size / order; }
    uint32_t literal_count() const { return original_size % order; }
    uint32_t pool_blocks() const { return pool_length / order; }
    // Pool, triads and literals.
    uint64_t payload_size() const
    {
        return uint64_t{pool_length} + uint64_t{kTriadSize} * block_count() + literal_count();
    }
    uint64_t file_size() const { return kPoolOffset + payload_size(); }
};

// The 279 bytes of header and fields for a file of `file_size` bytes.
// Returns "" when they describe a file this program can restore, else what
// is wrong, as a phrase.
std::string check_qv_start(const uint8_t* start, uint64_t file_size, QvFields& fields);

// The 9 field bytes as written after the header.
void encode_fields(const QvFields& fields, uint8_t out[kFieldsSize]);

// Whether the pool of checked fields holds distinct blocks in ascending
// byte order, as the compressor writes every pool. The format has no
// checksum; this is the one check of the pool's bytes. False, with the
// first block that is not above the one before it, otherwise. Needs 8
// readable bytes from every block on.
bool pool_in_order(const uint8_t* pool, const QvFields& fields, uint32_t& bad_block);

// Rebuilds the text from the payload (pool, triads, literals) of checked
// fields. The payload needs kWideMoveSlack readable bytes after it and
// `text` room for original_size + kWideMoveSlack bytes. Returns false, with
// the triad and its index, when an index is at or beyond the pool's blocks;
// the text is then incomplete.
bool decode_payload(const uint8_t* payload, const QvFields& fields, uint8_t* text, uint32_t& bad_triad,
                    uint32_t& bad_index);

// Bytes in the QV file of an n-byte text whose pool holds `distinct` blocks.
uint64_t qv_size_for(uint64_t n, uint64_t distinct, uint32_t order);

} // namespace parvell
