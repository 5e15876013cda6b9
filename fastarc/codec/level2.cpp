// Level 2: four candidates per hash bucket, filled in turn, and a match
// names its bucket and entry, so the decoder rebuilds the table as it goes.
//
// Match tokens (little-endian): short, 2 bytes: bits 0-1 entry, bits 2-4
// length - 2 (1 to 7), bits 5-15 bucket, for lengths 3 to 9; long, 3 bytes:
// bits 2-4 zero and byte 2 the length (10 to 255).

#include <algorithm>

#include "fastarc/codec/byte_access.h"
#include "fastarc/codec/core_loop.h"
#include "fastarc/codec/level_cores.h"
#include "fastarc/codec/match_length.h"
#include "fastarc/codec/table_rebuilder.h"
#include "fastarc/codec/token_decoder.h"

namespace falvex::detail::level2 {

namespace {

inline uint32_t bucket_of(uint32_t x) { return ((x >> 9) ^ (x >> 13) ^ x) & 0x7FF; }

constexpr size_t kEntries = 4;
constexpr size_t kLongestShort = 9;

// The counter counts entries modulo 256 (a bucket that has taken 256
// positions offers no candidates until it takes more) and picks the entry
// that the next position overwrites.
inline void enter(uint32_t* table, uint8_t* counters, uint32_t bucket, size_t position) {
    const uint8_t count = counters[bucket];
    table[kEntries * bucket + (count & 3)] = static_cast<uint32_t>(position);
    counters[bucket] = static_cast<uint8_t>(count + 1);
}

class BucketSearch {
public:
    BucketSearch(const uint8_t* source, uint32_t* table, uint8_t* counters)
        : source_(source), table_(table), counters_(counters) {}

    size_t code_position(GroupWriter& writer, size_t p, size_t limit) {
        const uint8_t* current = source_ + p;
        const uint32_t x = load32(current);
        const uint32_t bucket = bucket_of(x);
        const uint32_t* entries = table_ + kEntries * bucket;
        const size_t filled = std::min<size_t>(counters_[bucket], kEntries);
        size_t best = 0;
        uint32_t best_entry = 0;
        // In entry order, and only a longer match replaces the best, so of
        // two equal ones the lower entry is named.
        for (size_t e = 0; e < filled; ++e) {
            const size_t candidate = entries[e];
            if (source_[candidate + best] != current[best]) continue; // cannot be longer
            if (((load32(source_ + candidate) ^ x) & 0xFFFFFF) != 0) continue;
            if (candidate + 3 > p) continue;
            const size_t length = match_length(source_ + candidate, current, limit);
            if (length > best) {
                best = length;
                best_entry = static_cast<uint32_t>(e);
            }
        }
        enter(table_, counters_, bucket, p);
        if (best == 0) {
            writer.literal(static_cast<uint8_t>(x)); // the byte at p
            return 1;
        }
        if (best <= kLongestShort)
            writer.match2(best_entry | static_cast<uint32_t>(best - 2) << 2 | bucket << 5);
        else
            writer.match3(best_entry | bucket << 5 | static_cast<uint32_t>(best) << 16);
        return best;
    }

    void enter_tail(const uint8_t*, size_t p) { enter(table_, counters_, bucket_of(load32(source_ + p)), p); }

private:
    const uint8_t* source_;
    uint32_t* table_;
    uint8_t* counters_;
};

class BucketDecoder : public TableRebuilder<BucketDecoder> {
public:
    static constexpr bool kMixPendingBytes = false;

    BucketDecoder(uint32_t* table, uint8_t* counters) : table_(table), counters_(counters) {}

    bool decode_match(uint32_t fetched, size_t& in, size_t out, size_t& distance, size_t& length) {
        const uint32_t short_length = (fetched >> 2) & 7;
        if (short_length != 0) {
            length = short_length + 2;
            in += 2;
        } else {
            length = (fetched >> 16) & 0xFF;
            in += 3;
        }
        // An entry not filled in this call holds anything; the frame's
        // distance check rejects what it points at.
        const size_t source = table_[kEntries * ((fetched >> 5) & 0x7FF) + (fetched & 3)];
        distance = out - source; // wraps to a huge value when source > out
        return true;
    }

    void enter(uint32_t word, size_t position) { level2::enter(table_, counters_, bucket_of(word), position); }

private:
    uint32_t* table_;
    uint8_t* counters_;
};

} // namespace

size_t fvx_compress_core(const uint8_t* source, uint8_t* body, uint32_t size, uint32_t* table,
                         uint8_t* counters) {
    BucketSearch search(source, table, counters);
    return run_core(search, source, body, size);
}

uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size, uint32_t* table,
                             uint8_t* counters) {
    BucketDecoder decoder(table, counters);
    return decode_tokens(decoder, chunk, chunk_size, body, destination, uncompressed_size);
}

} // namespace falvex::detail::level2
