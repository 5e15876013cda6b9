#pragma once
// The fixed-point steps that the reference forms and the generated code
// share. Every shift of a signed value is arithmetic (the floor of x / 2^n)
// and every count is taken modulo 32, as the processor takes it, so the two
// forms agree on every input and nothing is undefined.

#include <cstdint>

namespace libtesk {

inline int32_t shiftRightArithmetic(int32_t x, int n)
{
    // C++20 defines >> on negative values as the floor; spelled out here
    // because the generated code's sar must match it bit for bit.
    return x >> (n & 31);
}

inline int32_t clampTo(int32_t x, int32_t low, int32_t high)
{
    return x < low ? low : (x > high ? high : x);
}

// A stretched prediction.
inline int32_t clampStretched(int32_t x)
{
    return clampTo(x, -2048, 2047);
}

// MIX and ISSE weights: -8..8 in units of 2^-16.
inline int32_t clampWeight(int32_t x)
{
    return clampTo(x, -524288, 524287);
}

// Trains a CM or SSE cell (probability in bits 10..31, count in 0..9)
// towards the bit y. The product may leave the signed range; its value
// modulo 2^32 is the one used.
inline void trainCell(uint32_t& cell, uint32_t limit, int y, const int32_t* adaptRate)
{
    const uint32_t count = cell & 1023;
    const uint32_t error = static_cast<uint32_t>(y * 32767) - (cell >> 17);
    cell += (error * static_cast<uint32_t>(adaptRate[count])) & 0xFFFFFC00u;
    cell += count < limit ? 1u : 0u;
}

} // namespace libtesk
