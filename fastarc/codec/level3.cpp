// Level 3: sixteen candidates per hash row, every position entered, and a
// match written with its distance, so the decoder needs no table. Best
// ratio and fastest decoding of the three levels.
//
// Match tokens, told by the low bits of the first byte (little-endian
// fields; d = distance, n = length):
//   00           1 byte   bits 2-7 d                          n = 3, d <= 63
//   01           2 bytes  bits 2-15 d                         n = 3, d <= 16383
//   10           2 bytes  bits 2-5 n - 3, bits 6-15 d         n <= 18, d <= 1023
//   11, 2-6 != 0 3 bytes  bits 2-6 n - 2, bits 7-23 d         n <= 33
//   11, 2-6 == 0 4 bytes  bits 7-14 n - 3, bits 15-31 d       34 <= n <= 255

#include <algorithm>
#include <cstring>

#include "fastarc/codec/byte_access.h"
#include "fastarc/codec/core_loop.h"
#include "fastarc/codec/level_cores.h"
#include "fastarc/codec/match_length.h"
#include "fastarc/codec/token_decoder.h"

namespace falvex::detail::level3 {

namespace {

inline uint32_t row_of(uint32_t x) { return (x ^ (x >> 12)) & 0xFFF; }

constexpr size_t kEntries = 16;
constexpr size_t kFarthest = 131070;

inline void enter(uint32_t* table, uint8_t* counters, uint32_t row, size_t position) {
    const uint8_t count = counters[row];
    table[kEntries * row + (count & 15)] = static_cast<uint32_t>(position);
    counters[row] = static_cast<uint8_t>(count + 1);
}

inline void write_match(GroupWriter& writer, size_t distance, size_t length) {
    const uint32_t d = static_cast<uint32_t>(distance);
    const uint32_t n = static_cast<uint32_t>(length);
    if (n == 3 && d <= 63)
        writer.match1(static_cast<uint8_t>(d << 2));
    else if (n == 3 && d <= 16383)
        writer.match2(d << 2 | 1);
    else if (n >= 4 && n <= 18 && d <= 1023)
        writer.match2((n - 3) << 2 | d << 6 | 2);
    else if (n <= 33)
        writer.match3((n - 2) << 2 | d << 7 | 3);
    else
        writer.match4((n - 3) << 7 | d << 15 | 3);
}

// The five token forms as fields of the 4 bytes at the token, so that a
// token decodes without a branch on its form (which the data makes
// unpredictable): distance = (value & mask) >> shift, length = ((value >>
// length_shift) & length_mask) + length_base.
struct TokenForm {
    uint32_t distance_mask;
    uint8_t distance_shift;
    uint8_t length_shift;
    uint8_t length_mask;
    uint8_t length_base;
};
constexpr TokenForm kForms[5] = {
    {0xFF, 2, 0, 0, 3},           // 00: 3 bytes, distance <= 63
    {0xFFFF, 2, 0, 0, 3},         // 01: 3 bytes, distance <= 16383
    {0xFFFF, 6, 2, 15, 3},        // 10: 3 to 18 bytes, distance <= 1023
    {0xFFFFFF, 7, 2, 31, 2},      // 11 with bits 2-6 set
    {0xFFFFFFFF, 15, 7, 255, 3},  // 11 with bits 2-6 clear
};
// Each form's token bytes, a nibble per form. The next token's place hangs
// on this one's size, so it comes from a constant in a register rather than
// from the table, whose load would sit on that chain.
constexpr uint32_t kFormBytes = 0x43221;

// The decoding loop's view of the same forms, by the token's low 7 bits,
// which tell the form and, in all but the long form, the length too:
// length = length + ((value >> 7) & long_length_mask).
struct TokenEntry {
    uint32_t distance_mask;
    uint8_t distance_shift;
    uint8_t length;
    uint8_t long_length_mask;
};
struct TokenTable {
    TokenEntry entries[128];
};
constexpr TokenTable make_token_table() {
    TokenTable table{};
    for (uint32_t low = 0; low < 128; ++low) {
        const uint32_t index = (low & 3) + (low == 3);
        const TokenForm& form = kForms[index];
        TokenEntry& entry = table.entries[low];
        entry.distance_mask = form.distance_mask;
        entry.distance_shift = form.distance_shift;
        if (index == 4) {
            entry.length = form.length_base;
            entry.long_length_mask = form.length_mask;
        } else {
            entry.length = static_cast<uint8_t>(((low >> form.length_shift) & form.length_mask) + form.length_base);
        }
    }
    return table;
}
constexpr TokenTable kTokenTable = make_token_table();

struct DistanceDecoder {
    bool decode_match(uint32_t fetched, size_t& in, size_t, size_t& distance, size_t& length) {
        // Low bits 11 with bits 2-6 clear is the fifth form.
        const uint32_t index = (fetched & 3) + ((fetched & 0x7F) == 3);
        const TokenForm& form = kForms[index];
        distance = (fetched & form.distance_mask) >> form.distance_shift;
        length = ((fetched >> form.length_shift) & form.length_mask) + form.length_base;
        in += (kFormBytes >> (4 * index)) & 15;
        return true;
    }
    void after_match(const uint8_t*, size_t, size_t, const uint8_t*) {}
    void after_literals(const uint8_t*, size_t, const uint8_t*, size_t) {}
};

class RowSearch {
public:
    RowSearch(const uint8_t* source, uint32_t* table, uint8_t* counters)
        : source_(source), table_(table), counters_(counters) {}

    size_t code_position(GroupWriter& writer, size_t p, size_t limit) {
        const uint8_t* current = source_ + p;
        const uint32_t x = load32(current);
        const uint32_t row = row_of(x);
        const uint32_t* entries = table_ + kEntries * row;
        const size_t filled = std::min<size_t>(counters_[row], kEntries);
        size_t best = 0;
        size_t best_position = 0;
        for (size_t e = 0; e < filled; ++e) {
            const size_t candidate = entries[e];
            if (candidate + 3 > p) continue;
            // Only a candidate that agrees at the best length can be longer,
            // and one farther than the best cannot win a tie.
            if (candidate < best_position &&
                (best == limit || source_[candidate + best] != current[best]))
                continue;
            if (((load32(source_ + candidate) ^ x) & 0xFFFFFF) != 0) continue;
            const size_t length = match_length(source_ + candidate, current, limit);
            if (length > best || (length == best && candidate > best_position)) {
                best = length;
                best_position = candidate;
            }
        }
        enter(table_, counters_, row, p);
        if (best < 3 || p - best_position > kFarthest) {
            writer.literal(static_cast<uint8_t>(x)); // the byte at p
            return 1;
        }
        // Positions inside a match go in too, so a repeat that starts inside
        // it can be found later.
        for (size_t q = p + 1; q < p + best; ++q)
            enter(table_, counters_, row_of(load32(source_ + q)), q);
        write_match(writer, p - best_position, best);
        return best;
    }

    void enter_tail(const uint8_t*, size_t) {} // the tail is not entered at this level

private:
    const uint8_t* source_;
    uint32_t* table_;
    uint8_t* counters_;
};

} // namespace

size_t fvx_compress_core(const uint8_t* source, uint8_t* body, uint32_t size, uint32_t* table,
                         uint8_t* counters) {
    RowSearch search(source, table, counters);
    return run_core(search, source, body, size);
}

uint32_t fvx_decompress_core(const uint8_t* chunk, size_t chunk_size, size_t body,
                             uint8_t* destination, uint32_t uncompressed_size) {
    const size_t size = uncompressed_size;
    size_t in = body;
    size_t out = 0;
    uint32_t flag = 1;
    // Far from both ends a whole group is checked once for the bytes it may
    // read (a word, 31 tokens of at most 4 bytes, and a 32-byte literal move
    // past the last), and the output only after each match: from a position
    // kOutputMargin before the end, a run of up to 31 literals, and the 32
    // bytes a literal move or a short match moves after it, still fit, and a
    // match of up to 32 bytes cannot run into the last 4 bytes, so only
    // longer ones need that check. The token-by-token loop takes over near
    // the ends, and for a damaged word (0 or 1), whose odd reading it alone
    // keeps.
    constexpr size_t kGroupReach = 4 + 4 * kTokensPerGroup + 32;
    constexpr size_t kOutputMargin = 96;
    if (chunk_size - in >= kGroupReach && size > kOutputMargin) {
        const uint8_t* ip = chunk + in;
        const uint8_t* const ip_last = chunk + chunk_size - kGroupReach;
        uint8_t* op = destination;
        uint8_t* const op_limit = destination + size - kOutputMargin;
        uint8_t* const op_end = destination + size;
        uint8_t* const op_check = op_end - 4;
        while (ip <= ip_last && op < op_limit) {
            const uint32_t word = load32(ip);
            if (word < 2) break;
            ip += 4;
            flag = word;
            for (;;) {
                const size_t run = static_cast<unsigned>(__builtin_ctz(flag));
                // Both moves whatever the run: a branch on its length is one
                // that literal-rich data guesses wrong.
                std::memcpy(op, ip, 16);
                std::memcpy(op + 16, ip + 16, 16);
                op += run;
                ip += run;
                flag >>= run;
                if (flag == 1) break;
                flag >>= 1;
                const uint32_t fetched = load32(ip);
                const TokenEntry& token = kTokenTable.entries[fetched & 0x7F];
                // The next token's place waits on this one's size, so that
                // comes from the fewest steps after the load: 1 + form - form
                // / 2 gives 1, 2, 2, 3 by bits 0-1, and the long form adds
                // one. The empty asm keeps the compiler from folding the
                // steps into one sum that it adds to ip only at the end.
                const size_t form = fetched & 3;
                ip += form + 1;
                asm("" : "+r"(ip));
                ip -= form >> 1;
                ip += (fetched & 0x7F) == 3;
                const size_t distance = (fetched & token.distance_mask) >> token.distance_shift;
                const size_t length = token.length + ((fetched >> 7) & token.long_length_mask);
                const size_t produced = static_cast<size_t>(op - destination);
                // Most matches: one test that also proves them valid.
                if (distance >= 16 && length <= 32 && distance <= produced) {
                    copy_two_moves(op, op - distance);
                } else {
                    if (distance < 3 || distance > produced) return 0;
                    if (length > static_cast<size_t>(op_check - op)) return 0;
                    // The many 3-byte matches a few bytes back in binary data:
                    // one narrow move, which a recent store can forward.
                    if (length <= 4 && distance >= length)
                        store32(op, load32(op - distance));
                    else
                        copy_match(op, distance, length, static_cast<size_t>(op_end - op));
                }
                op += length;
                if (op >= op_limit) break;
            }
        }
        in = static_cast<size_t>(ip - chunk);
        out = static_cast<size_t>(op - destination);
    }
    DistanceDecoder decoder;
    return finish_tokens(decoder, chunk, chunk_size, in, destination, uncompressed_size, flag, out);
}

} // namespace falvex::detail::level3
