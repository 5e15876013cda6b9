#include "blocktext/qv_format.h"

#include "blocktext/bb_pool.h"

#include <cstdio>
#include <cstring>

namespace parvell {

namespace {

// Triads between a block's prefetch and its copy; far enough ahead to cover
// a fetch from memory at the pace of the copies.
constexpr uint32_t kPrefetchAhead = 128;

std::string make_header()
{
    std::string h = "[Quorvantel_Quorvantellius_revision_1]\n";
    h += "The file format after the ASCII code 026: \n1 byte for BB_Order, \n4bytes for Original_Size, \n"
         "4bytes for BB length, \nBB itself, \n3*(Original_Size/BB_Order) bytes of indexes followed by the "
         "(Original_Size%BB_Order) bytes of literals.";
    h += '\x1A';
    return h;
}

uint32_t read_le32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void write_le32(uint32_t v, uint8_t* p)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint8_t>(v >> (8 * k));
}

std::string phrase(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char text[160];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

const std::string& qv_header()
{
    static const std::string header = make_header();
    return header;
}

std::string check_qv_start(const uint8_t* start, uint64_t file_size, QvFields& fields)
{
    if (file_size < kPoolOffset)
        return phrase("it has %llu bytes, fewer than the %llu of its header", file_size, kPoolOffset);
    if (memcmp(start, qv_header().data(), kHeaderSize) != 0)
        return "its header text is not the QV header";
    fields.order = start[kHeaderSize];
    fields.original_size = read_le32(start + kHeaderSize + 1);
    fields.pool_length = read_le32(start + kHeaderSize + 5);
    if (fields.order < 1 || fields.order > kMaxOrder)
        return phrase("its BB_Order %llu is outside 1..8", fields.order);
    if (fields.original_size > kMaxTextSize)
        return phrase("its Original_Size %llu exceeds the 384MB limit", fields.original_size);
    if (fields.pool_length % fields.order != 0)
        return phrase("its BB length %llu is not a multiple of BB_Order %llu", fields.pool_length, fields.order);
    if (fields.pool_blocks() > kMaxBBs)
        return phrase("its pool holds %llu BBs, more than 24-bit indexes reach", fields.pool_blocks());
    if (fields.payload_size() > kDecodingBufferSize - 1)
        return phrase("its pool, indexes and literals (%llu bytes) exceed the 640MB decoding buffer",
                      fields.payload_size());
    if (fields.file_size() != file_size)
        return phrase("it has %llu bytes where its header gives %llu", file_size, fields.file_size());
    return "";
}

void encode_fields(const QvFields& fields, uint8_t out[kFieldsSize])
{
    out[0] = static_cast<uint8_t>(fields.order);
    write_le32(fields.original_size, out + 1);
    write_le32(fields.pool_length, out + 5);
}

bool pool_in_order(const uint8_t* pool, const QvFields& fields, uint32_t& bad_block)
{
    const uint32_t blocks = fields.pool_blocks();
    if (blocks < 2)
        return true;
    const BlockKey key(fields.order);
    uint64_t before = key(pool);
    for (uint32_t k = 1; k < blocks; ++k) {
        const uint64_t here = key(pool + size_t{k} * fields.order);
        if (here <= before) {
            bad_block = k;
            return false;
        }
        before = here;
    }
    return true;
}

bool decode_payload(const uint8_t* payload, const QvFields& fields, uint8_t* text, uint32_t& bad_triad,
                    uint32_t& bad_index)
{
    const uint32_t order = fields.order;
    const uint32_t blocks = fields.block_count();
    const uint32_t pool_blocks = fields.pool_blocks();
    const uint8_t* pool = payload;
    const uint8_t* triads = payload + fields.pool_length;

    // One 32-bit load per triad and one 64-bit move per block; the slack
    // behind both buffers takes what the wide accesses reach past the data.
    const auto load_index = [&](uint32_t c) {
        uint32_t index;
        memcpy(&index, triads + size_t{kTriadSize} * c, 4);
        return index & 0xFFFFFF;
    };
    const auto one = [&](uint32_t c) {
        // A pool larger than the caches is read at random: ask for the block
        // of a later triad now, so its fetch overlaps the copies until then.
        if (c + kPrefetchAhead < blocks) {
            const uint32_t later = load_index(c + kPrefetchAhead);
            if (later < pool_blocks)
                __builtin_prefetch(pool + size_t{later} * order);
        }
        const uint32_t index = load_index(c);
        if (index >= pool_blocks) {
            bad_triad = c;
            bad_index = index;
            return false;
        }
        uint64_t block;
        memcpy(&block, pool + size_t{index} * order, 8);
        memcpy(text + size_t{c} * order, &block, 8);
        return true;
    };
    uint32_t c = 0;
    for (; c + 3 <= blocks; c += 3)
        if (!one(c) || !one(c + 1) || !one(c + 2))
            return false;
    for (; c < blocks; ++c)
        if (!one(c))
            return false;
    memcpy(text + size_t{blocks} * order, triads + size_t{kTriadSize} * blocks, fields.literal_count());
    return true;
}

uint64_t qv_size_for(uint64_t n, uint64_t distinct, uint32_t order)
{
    return kPoolOffset + distinct * order + kTriadSize * (n / order) + n % order;
}

} // namespace parvell
