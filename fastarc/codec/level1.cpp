// Level 1: one candidate per 3-byte hash slot, and a match names its slot
// rather than its distance, so the decoder rebuilds the same table as it
// goes. Fastest level, and the cheapest search.
//
// Match tokens (little-endian): short, 2 bytes: bits 0-3 length - 2 (1 to
// 15), bits 4-15 slot, for lengths 3 to 17; long, 3 bytes: bits 0-3 zero,
// bits 4-15 slot, byte 2 the length (18 to 255).

#include <algorithm>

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

// Each slot holds the 4 bytes last entered there and their position, in one
// 64-bit entry (bytes low, position high), and a counter says whether this
// call has written the slot at all. With the bytes in the entry, the test
// for a match and the test for a match of only 3 need no load from the input
// at the slot's position, a load that would wait for the entry's.
inline uint64_t entry_of(uint32_t bytes, size_t position) {
    return bytes | static_cast<uint64_t>(position) << 32;
}

struct SlotTable {
    uint64_t* entries;
    uint8_t* counters;

    void enter(uint32_t bytes, uint32_t slot, size_t position) {
        entries[slot] = entry_of(bytes, position);
        counters[slot] = 1;
    }
    void enter_tail(const uint8_t* source, size_t p) {
        const uint32_t x = load32(source + p);
        enter(x, slot_of(x), p);
    }
};

// The main part, positions up to last - 10; false: gave up.
//
// Whether a position is a literal or a match is a branch the data makes
// unpredictable. So that a wrong guess does not also wait for the next
// position's loads, they are issued before the branch: the next position's
// bytes, slot, entry and counter, read after this position has been entered,
// so they are right even when both share a slot.
bool code_main(GroupWriter& writer, SlotTable table, const uint8_t* source, size_t last, size_t& position) {
    const size_t main_last = last - 10;
    size_t p = position;
    size_t match_end = 0; // literals since the last match: p - match_end
    uint32_t x = load32(source + p);
    uint32_t slot = slot_of(x);
    uint64_t entry = table.entries[slot];
    bool filled = table.counters[slot] != 0;
    while (p <= main_last) {
        if (!writer.begin_main_token(p)) return false;
        // A slot that offers a match has been written in this call, so a
        // match leaves its counter as a literal sets it.
        table.enter(x, slot, p);
        const uint32_t next_x = load32(source + p + 1);
        const uint32_t next_slot = slot_of(next_x);
        const uint64_t next_entry = table.entries[next_slot];
        const bool next_filled = table.counters[next_slot] != 0;
        const size_t earlier = entry >> 32;
        // Comparing the bytes keeps a hash collision from passing as a match.
        if (filled && ((static_cast<uint32_t>(entry) ^ x) & 0xFFFFFF) == 0 &&
            (p - earlier > 2 ||
             (earlier + 1 == p && p - match_end >= 3 && p >= 4 && inside_run(source + p)))) {
            const size_t length = static_cast<uint32_t>(entry) != x
                                      ? 3
                                      : match_length(source + earlier, source + p,
                                                     std::min(kLongestMatch, last - p - 3));
            if (length <= kLongestShort)
                writer.match2(static_cast<uint32_t>(length - 2) | slot << 4);
            else
                writer.match3(slot << 4 | static_cast<uint32_t>(length) << 16);
            p += length;
            match_end = p;
            // A match ends at least 4 bytes before the end.
            x = load32(source + p);
            slot = slot_of(x);
            entry = table.entries[slot];
            filled = table.counters[slot] != 0;
            continue;
        }
        writer.literal(static_cast<uint8_t>(x)); // the byte at p
        ++p;
        x = next_x;
        slot = next_slot;
        entry = next_entry;
        filled = next_filled;
    }
    position = p;
    return true;
}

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
    SlotTable slots{reinterpret_cast<uint64_t*>(table), counters};
    GroupWriter writer(body, size);
    size_t p = 0;
    if (size >= 11 && !code_main(writer, slots, source, size - 1, p)) return 0;
    return code_tail(writer, slots, source, p, size - 1);
}

uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size, uint32_t* table) {
    SlotDecoder decoder(table);
    return decode_tokens(decoder, chunk, chunk_size, body, destination, uncompressed_size);
}

} // namespace falvex::detail::level1
