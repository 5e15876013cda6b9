/*
 * Computes SHA-1 over bytes that arrive one at a time through put, which runs the compression
 * function whenever 64 have gathered. The chaining words carry the state from block to block, and
 * digest pads the stream through the same put before reading them out. It then resets the object,
 * so the next stream can start at once.
 */
#include "format/sha1.h"

namespace libtesk {

namespace {

// n must be 1 to 31; 0 would shift right by the full 32 bits, which is undefined.
inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

// The block buffer needs no clearing, since put overwrites all 64 bytes before processBlock reads
// them.
void Sha1::reset()
{
    bytes = 0;
    chaining[0] = 0x67452301;
    chaining[1] = 0xEFCDAB89;
    chaining[2] = 0x98BADCFE;
    chaining[3] = 0x10325476;
    chaining[4] = 0xC3D2E1F0;
}

// Fully unrolled with the five working variables renamed from round to
// round instead of moved, and the message schedule kept as a ring of 16
// words.
#define SHA1_W(i) (w[(i) & 15] = rotateLeft(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
#define SHA1_F1(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_F3(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
// Only e and b change, so the next step must name the variables shifted by one place.
#define SHA1_STEP(a, b, c, d, e, f, k, wi)                  \
    do {                                                    \
        e += rotateLeft(a, 5) + f(b, c, d) + (k) + (wi);    \
        b = rotateLeft(b, 30);                              \
    } while (0)
// After five steps the names are back where they began, so groups can follow one another.
#define SHA1_FIVE(i, f, k, W)                               \
    SHA1_STEP(a, b, c, d, e, f, k, W(i));                   \
    SHA1_STEP(e, a, b, c, d, f, k, W((i) + 1));             \
    SHA1_STEP(d, e, a, b, c, f, k, W((i) + 2));             \
    SHA1_STEP(c, d, e, a, b, f, k, W((i) + 3));             \
    SHA1_STEP(b, c, d, e, a, f, k, W((i) + 4))
#define SHA1_LOAD(i) (w[i])

void Sha1::processBlock()
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | static_cast<uint32_t>(block[4 * i + 3]);
    uint32_t a = chaining[0], b = chaining[1], c = chaining[2], d = chaining[3], e = chaining[4];
    SHA1_FIVE(0, SHA1_F1, 0x5A827999, SHA1_LOAD);
    SHA1_FIVE(5, SHA1_F1, 0x5A827999, SHA1_LOAD);
    SHA1_FIVE(10, SHA1_F1, 0x5A827999, SHA1_LOAD);
    SHA1_STEP(a, b, c, d, e, SHA1_F1, 0x5A827999, w[15]);
    // From here on each word overwrites the one 16 rounds older, so every round must expand its
    // word exactly once and in order.
    SHA1_STEP(e, a, b, c, d, SHA1_F1, 0x5A827999, SHA1_W(16));
    SHA1_STEP(d, e, a, b, c, SHA1_F1, 0x5A827999, SHA1_W(17));
    SHA1_STEP(c, d, e, a, b, SHA1_F1, 0x5A827999, SHA1_W(18));
    SHA1_STEP(b, c, d, e, a, SHA1_F1, 0x5A827999, SHA1_W(19));
    SHA1_FIVE(20, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(25, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(30, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(35, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(40, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(45, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(50, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(55, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(60, SHA1_F2, 0xCA62C1D6, SHA1_W);
    SHA1_FIVE(65, SHA1_F2, 0xCA62C1D6, SHA1_W);
    SHA1_FIVE(70, SHA1_F2, 0xCA62C1D6, SHA1_W);
    SHA1_FIVE(75, SHA1_F2, 0xCA62C1D6, SHA1_W);
    chaining[0] += a;
    chaining[1] += b;
    chaining[2] += c;
    chaining[3] += d;
    chaining[4] += e;
}

#undef SHA1_W
#undef SHA1_F1
#undef SHA1_F2
#undef SHA1_F3
#undef SHA1_STEP
#undef SHA1_FIVE
#undef SHA1_LOAD

const char* Sha1::digest()
{
    // Taken before padding, because put counts the padding bytes too.
    const uint64_t bits = bytes * 8;
    put(0x80);
    // Leaves room for the 8 length bytes: a 3-byte stream gets 0x80 and 52 zeros, while a 56-byte
    // one spills into a second block.
    while ((bytes & 63) != 56)
        put(0);
    // The last of these bytes completes the block, so put itself runs the final compression.
    for (int shift = 56; shift >= 0; shift -= 8)
        put(static_cast<int>(bits >> shift));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            result[4 * i + j] = static_cast<char>(chaining[i] >> (24 - 8 * j));
    reset();
    return result;
}

} // namespace libtesk
