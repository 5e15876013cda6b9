#include "format/sha1.h"

namespace libtesk {

namespace {

inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

void Sha1::reset()
{
    bitCountLow = bitCountHigh = 0;
    chaining[0] = 0x67452301;
    chaining[1] = 0xEFCDAB89;
    chaining[2] = 0x98BADCFE;
    chaining[3] = 0x10325476;
    chaining[4] = 0xC3D2E1F0;
}

void Sha1::processBlock()
{
    uint32_t* w = schedule;
    for (int i = 16; i < 80; ++i)
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = chaining[0], b = chaining[1], c = chaining[2], d = chaining[3], e = chaining[4];
    auto step = [&](uint32_t f, uint32_t k, uint32_t wi) {
        const uint32_t t = rotateLeft(a, 5) + f + e + k + wi;
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step((b & c) | (~b & d), 0x5A827999, w[i]);
    for (int i = 20; i < 40; ++i)
        step(b ^ c ^ d, 0x6ED9EBA1, w[i]);
    for (int i = 40; i < 60; ++i)
        step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[i]);
    for (int i = 60; i < 80; ++i)
        step(b ^ c ^ d, 0xCA62C1D6, w[i]);
    chaining[0] += a;
    chaining[1] += b;
    chaining[2] += c;
    chaining[3] += d;
    chaining[4] += e;
}

const char* Sha1::digest()
{
    const uint32_t low = bitCountLow, high = bitCountHigh;
    put(0x80);
    while ((bitCountLow & 511) != 448)
        put(0);
    for (int shift = 24; shift >= 0; shift -= 8)
        put(static_cast<int>(high >> shift));
    for (int shift = 24; shift >= 0; shift -= 8)
        put(static_cast<int>(low >> shift));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            result[4 * i + j] = static_cast<char>(chaining[i] >> (24 - 8 * j));
    reset();
    return result;
}

} // namespace libtesk
