#pragma once
// SHA-1 (FIPS 180-1) of a byte stream fed one byte at a time: the digest
// that every segment of the archive carries.

#include <cstdint>

namespace libtesk {

class Sha1 {
public:
    Sha1() { reset(); }

    void reset();

    // On every byte of every segment, so it stays inline and touches the
    // compression function once per 64 bytes.
    void put(int c)
    {
        const uint32_t index = (bitCountLow >> 5) & 15;
        schedule[index] = (schedule[index] << 8) | (static_cast<uint32_t>(c) & 255);
        bitCountLow += 8;
        if (bitCountLow == 0)
            ++bitCountHigh;
        if ((bitCountLow & 511) == 0)
            processBlock();
    }

    // Bytes hashed since the last reset.
    double byteCount() const { return (bitCountLow + 4294967296.0 * bitCountHigh) / 8; }

    // Pads, stores the 20-byte digest and resets for the next stream. The
    // bytes stay valid until the next digest().
    const char* digest();

    void processBlock();

private:
    uint32_t bitCountLow;
    uint32_t bitCountHigh;
    uint32_t chaining[5];
    uint32_t schedule[80];
    char result[20];
};

} // namespace libtesk
