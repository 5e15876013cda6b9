#pragma once
// The decoder's match copy. A match may overlap the bytes it produces: a
// source 1 or 3 bytes back repeats that pattern, exactly as a forward
// byte-by-byte copy would.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fastarc/codec/byte_access.h"

namespace falvex::detail {

// Bytes a copy_match may write beyond destination + length. The decoder only
// accepts matches that end at least 4 bytes before the end of the output, so
// these always land inside the output and are overwritten later.
inline constexpr size_t kMatchCopyOvershoot = 3;

// Copies length bytes to destination from destination - distance (distance
// >= 1), with the result of a forward byte-by-byte copy. Every move reads
// only bytes that are already final, except that the 3-byte-stride moves
// read the one byte they are about to overwrite; what lands there is
// overwritten by the next move or lies in the overshoot.
// Out of line: the rare short distances and long lengths should not crowd
// the decoding loop that calls the fast form below.
[[gnu::noinline]] inline void copy_match(uint8_t* destination, size_t distance, size_t length) {
    const uint8_t* source = destination - distance;
    uint8_t* end = destination + length;
    if (distance >= 8) {
        while (end - destination >= 8) {
            store64(destination, load64(source));
            destination += 8;
            source += 8;
        }
        while (destination < end) {
            store32(destination, load32(source));
            destination += 4;
            source += 4;
        }
    } else if (distance >= 4) {
        while (destination < end) {
            store32(destination, load32(source));
            destination += 4;
            source += 4;
        }
    } else if (distance == 3) {
        while (destination < end) {
            store32(destination, load32(source));
            destination += 3;
            source += 3;
        }
    } else {
        while (destination < end) *destination++ = *source++;
    }
}

// Two 16-byte moves, each loaded whole before it is stored. For a source at
// least 16 back, the second reads only bytes the first has made final, so
// they restore any match of up to 32 bytes.
[[gnu::always_inline]] inline void copy_two_moves(uint8_t* destination, const uint8_t* source) {
    uint8_t unit[16];
    std::memcpy(unit, source, 16);
    std::memcpy(destination, unit, 16);
    std::memcpy(unit, source + 16, 16);
    std::memcpy(destination + 16, unit, 16);
}

// The same, given room >= length + kMatchCopyOvershoot bytes that may be
// written from destination on. Most matches reach back at least 16 bytes
// and are at most 32 long: with room for 32 bytes they take two 16-byte
// moves whatever their length, so the length costs no branch. Longer or
// nearer ones take whole 16-byte blocks or two 8-byte moves. (Wide moves
// from nearer than 16 back would read bytes stored only just before, which
// the processor cannot hand on from its store queue: they wait.)
[[gnu::always_inline]] inline void copy_match(uint8_t* destination, size_t distance, size_t length,
                                              size_t room) {
    if (distance >= 16 && length <= 32 && room >= 32) {
        copy_two_moves(destination, destination - distance);
        return;
    }
    if (distance >= 16 && room >= length + 16) {
        // Blocks of 16 read only bytes at least 16 back, all final.
        const uint8_t* source = destination - distance;
        std::memcpy(destination, source, 16);
        for (size_t done = 16; done < length; done += 16) std::memcpy(destination + done, source + done, 16);
        return;
    }
    if (distance >= 8 && length <= 16 && room >= 16) {
        const uint8_t* source = destination - distance;
        store64(destination, load64(source));
        store64(destination + 8, load64(source + 8));
        return;
    }
    copy_match(destination, distance, length);
}

} // namespace falvex::detail
