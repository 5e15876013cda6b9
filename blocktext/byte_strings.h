#pragma once
// Comparisons, copies and swaps of byte strings and pointer ranges; bytes
// compare as unsigned values.

#include <cstdint>

namespace parvell {

// Zero-terminated strings: the first differing byte of a minus that of b,
// 0 when they are equal.
int Compare_Strings(const uint8_t* a, const uint8_t* b);

// The same over at most n bytes; 0 when n is 0 (nothing is read).
int Compare_Bytes(const uint8_t* a, const uint8_t* b, uint32_t n);

// Copies forward, byte by byte; returns the destination.
uint8_t* Copy_Bytes(uint8_t* destination, const uint8_t* source, uint32_t n);

// Exchanges n bytes between a and b unless they are the same address.
void Swap_Bytes(uint8_t* a, uint8_t* b, uint32_t n);

// Exchanges a[i] with b[i] for i = 0..n-1.
void Swap_Pointer_Ranges(const uint8_t** a, const uint8_t** b, uint32_t n);

} // namespace parvell
