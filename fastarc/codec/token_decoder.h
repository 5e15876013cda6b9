#pragma once
// The decoder side of the token stream shared by every level. It is the
// boundary with outside data: all positions are 64-bit offsets, so no
// declared size or token can wrap a bound check, and every read stays below
// chunk_size and every write below uncompressed_size.
//
// A Level supplies:
//   bool decode_match(uint32_t fetched, size_t& in, size_t out,
//                     size_t& distance, size_t& length)
//       reads one match token from the 4 bytes fetched at in, advances in
//       past it and gives the distance back from out and the length (false:
//       the token names no usable source);
//   void after_match(const uint8_t* output, size_t start, size_t length,
//                    const uint8_t* source);
//   void after_literals(const uint8_t* output, size_t out,
//                       const uint8_t* run_end, size_t run);
//       keep a rebuilt table in step with the encoder's (no-ops at level 3).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fastarc/codec/byte_access.h"
#include "fastarc/codec/group_format.h"
#include "fastarc/codec/match_copy.h"

namespace falvex::detail {

// Literals that one 4-byte store may deliver for the low 4 bits of the flag
// value: the number of clear bits below the first set one, at most 4.
inline constexpr uint8_t kLiteralRun[16] = {4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};

// Decodes and copies the match token in fetched (read at in), or returns
// false when it names no usable source or runs too far.
template <class Level>
[[gnu::always_inline]] inline bool restore_match(Level& level, uint32_t fetched, size_t& in, size_t& out, uint8_t* output,
                          size_t size) {
    size_t distance = 0;
    size_t length = 0;
    if (!level.decode_match(fetched, in, out, distance, length)) return false;
    // At least 3 back, not before the output, and ending at least 4 bytes
    // before its end (which also covers the copy's overshoot; whatever lands
    // beyond the match is overwritten later).
    if (distance < 3 || distance > out) return false;
    if (out + length + 4 > size) return false;
    copy_match(output + out, distance, length, size - out);
    level.after_match(output, out, length, output + out - distance);
    out += length;
    return true;
}

// Token by token from in (at most chunk_size) and out on, with flag the
// control word's bits not yet used (1: the next token starts a group). It
// checks every read and write, so it may take over anywhere; near the ends
// it is the only way on.
template <class Level>
uint32_t finish_tokens(Level& level, const uint8_t* chunk, size_t chunk_size, size_t in,
                       uint8_t* output, uint32_t uncompressed_size, uint32_t flag, size_t out) {
    const size_t size = uncompressed_size;
    for (;;) {
        if (flag == 1) {
            if (chunk_size - in < 4) return 0;
            flag = load32(chunk + in);
            in += 4;
        }
        if (chunk_size - in < 4) return 0;
        const uint32_t fetched = load32(chunk + in);
        if (flag & 1) {
            flag >>= 1;
            if (!restore_match(level, fetched, in, out, output, size)) return 0;
        } else if (out + 11 < size) {
            store32(output + out, fetched);
            const unsigned run = kLiteralRun[flag & 15];
            out += run;
            in += run;
            flag >>= run;
            // The chunk may end right after these literals, so the table
            // takes their bytes from the output.
            level.after_literals(output, out, chunk + in, 0);
        } else {
            break;
        }
    }
    // Tail: every remaining token is a literal, one byte at a time.
    while (out < size) {
        if (flag == 1) {
            in += 4;
            flag = kGroupStart;
        }
        if (in >= chunk_size) return 0;
        output[out++] = chunk[in++];
        flag >>= 1;
    }
    return uncompressed_size;
}

template <class Level>
uint32_t decode_tokens(Level& level, const uint8_t* chunk, size_t chunk_size, size_t in,
                       uint8_t* output, uint32_t uncompressed_size) {
    const size_t size = uncompressed_size;
    uint32_t flag = 1;
    size_t out = 0;
    // Far from the end of both the chunk and the output, every step below
    // has all the bytes it reads, writes only inside the main part, and may
    // copy wider than it needs; there a whole run of literals up to the next
    // set flag bit moves at once, without a branch on each token's kind.
    // What it restores, and what it refuses, are those of the token-by-token
    // loop after it, which takes over near the ends.
    while (chunk_size - in >= 48 && out + 48 < size) {
        bool word_read = false;
        if (flag == 1) {
            flag = load32(chunk + in);
            in += 4;
            word_read = true;
        }
        const unsigned run = flag != 0 ? static_cast<unsigned>(__builtin_ctz(flag)) : 32;
        std::memcpy(output + out, chunk + in, 16);
        if (run > 16) std::memcpy(output + out + 16, chunk + in + 16, 16);
        out += run;
        in += run;
        flag = run < 32 ? flag >> run : 0;
        level.after_literals(output, out, chunk + in, run);
        // A flag value of 1 ends the group, unless it is a word just read
        // (only a damaged word has no top bit): then its bit 0 is a match.
        if (flag == 0 || (flag == 1 && !(word_read && run == 0))) continue;
        flag >>= 1;
        if (!restore_match(level, load32(chunk + in), in, out, output, size)) return 0;
    }
    return finish_tokens(level, chunk, chunk_size, in, output, uncompressed_size, flag, out);
}

} // namespace falvex::detail
