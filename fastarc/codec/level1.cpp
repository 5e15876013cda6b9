// Level 1: one candidate per 3-byte hash slot, and a match names its slot
// rather than its distance, so the decoder rebuilds the same table as it
// goes. Fastest level, and the cheapest search.
//
// Match tokens (little-endian): short, 2 bytes: bits 0-3 length - 2 (1 to
// 15), bits 4-15 slot, for lengths 3 to 17; long, 3 bytes: bits 0-3 zero,
// bits 4-15 slot, byte 2 the length (18 to 255).

#include "fastarc/codec/byte_access.h"
#include "fastarc/codec/core_loop.h"
#include "fastarc/codec/level_cores.h"
#include "fastarc/codec/match_length.h"
#include "fastarc/codec/table_rebuilder.h"
#include "fastarc/codec/token_decoder.h"

namespace falvex::detail::level1 {

namespace {

// Depends on the first 3 of the 4 bytes only.
inline uint32_t slot_of(uint32_t x) { return (x ^ (x >> 12)) & 0xFFF; }

constexpr size_t kLongestShort = 17;

// Six equal bytes from p - 3 on: a run that the decoder can copy from 3
// back although the encoder's slot points only 1 back.
inline bool inside_run(const uint8_t* p) {
    const uint8_t b = p[0];
    return p[-3] == b && p[-2] == b && p[-1] == b && p[1] == b && p[2] == b;
}

// Each slot holds the position last entered there, and a counter says
// whether this call has written the slot at all. The bytes last seen at a
// slot are those at its position, since the input does not change during a
// call; reading them there keeps the table small enough to stay in the
// fastest cache.
class SlotSearch {
public:
    SlotSearch(const uint8_t* source, uint32_t* table, uint8_t* counters)
        : source_(source), table_(table), counters_(counters) {}

    size_t code_position(GroupWriter& writer, size_t p, size_t limit) {
        const uint32_t x = load32(source_ + p);
        const uint32_t slot = slot_of(x);
        const size_t earlier = table_[slot];
        table_[slot] = static_cast<uint32_t>(p);
        // Comparing the bytes keeps a hash collision from passing as a match.
        const bool is_match =
            counters_[slot] != 0 && ((load32(source_ + earlier) ^ x) & 0xFFFFFF) == 0 &&
            (p - earlier > 2 ||
             (earlier + 1 == p && literal_count_ >= 3 && p >= 4 && inside_run(source_ + p)));
        if (!is_match) {
            writer.literal(static_cast<uint8_t>(x)); // the byte at p
            counters_[slot] = 1;
            ++literal_count_;
            return 1;
        }
        const size_t length = match_length(source_ + earlier, source_ + p, limit);
        if (length <= kLongestShort)
            writer.match2(static_cast<uint32_t>(length - 2) | slot << 4);
        else
            writer.match3(slot << 4 | static_cast<uint32_t>(length) << 16);
        literal_count_ = 0;
        return length;
    }

    void enter_tail(size_t p) {
        const uint32_t slot = slot_of(load32(source_ + p));
        table_[slot] = static_cast<uint32_t>(p);
        counters_[slot] = 1;
    }

private:
    const uint8_t* source_;
    uint32_t* table_;
    uint8_t* counters_;
    size_t literal_count_ = 0; // literals since the last match
};

class SlotDecoder : public TableRebuilder<SlotDecoder> {
public:
    static constexpr bool kMixPendingBytes = true;

    explicit SlotDecoder(uint32_t* table) : table_(table) {}

    bool decode_match(uint32_t fetched, size_t& in, size_t out, size_t& distance, size_t& length) {
        const uint32_t nibble = fetched & 15;
        if (nibble != 0) {
            length = nibble + 2;
            in += 2;
        } else {
            length = (fetched >> 16) & 0xFF;
            in += 3;
        }
        // A slot not entered in this call holds anything; the frame's
        // distance check rejects what it points at.
        const size_t source = table_[(fetched >> 4) & 0xFFF];
        distance = out - source; // wraps to a huge value when source > out
        return true;
    }

    void enter(uint32_t word, size_t position) { table_[slot_of(word)] = static_cast<uint32_t>(position); }

private:
    uint32_t* table_;
};

} // namespace

size_t fvx_compress_core(const uint8_t* source, uint8_t* body, uint32_t size, uint32_t* table,
                         uint8_t* counters) {
    SlotSearch search(source, table, counters);
    return run_core(search, source, body, size);
}

uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size, uint32_t* table) {
    SlotDecoder decoder(table);
    return decode_tokens(decoder, chunk, chunk_size, body, destination, uncompressed_size);
}

} // namespace falvex::detail::level1
