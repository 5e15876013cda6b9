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
        // char8_t, unlike char, aliases nothing else, so the byte count
        // stays in a register across the store in the caller's loop.
        block[bytes & 63] = static_cast<char8_t>(c);
        if ((++bytes & 63) == 0)
            processBlock();
    }

    // Bytes hashed since the last reset.
    double byteCount() const { return static_cast<double>(bytes); }

    // Pads, stores the 20-byte digest and resets for the next stream. The
    // bytes stay valid until the next digest().
    const char* digest();

    void processBlock();

private:
    uint64_t bytes;
    uint32_t chaining[5];
    // The current 64-byte block as it came; processBlock reads it as 16
    // big-endian words.
    char8_t block[64];
    char result[20];
};

} // namespace libtesk
