#pragma once
// Three-way radix quicksort of text pointers (the byte at a growing depth
// picks the part), with insertion sorts for short ranges.

#include <cstdint>

namespace parvell {

using TextPointer = const uint8_t*;

// Of three elements of a pointer array, the one whose text byte at `depth`
// is the median: the first when the first two bytes are equal, the third
// when it equals either of them.
TextPointer* Median_Of_Three(TextPointer* a, TextPointer* b, TextPointer* c, uint32_t depth);

// Insertion sort of pointers to zero-terminated texts, each compared from
// `depth` to the first difference or the end of the earlier text.
void Insertion_Sort_Strings(TextPointer* a, uint32_t count, uint32_t depth);

// Insertion sort by the `length` bytes from `depth`; returns depth. The texts
// must have depth + length readable bytes.
uint32_t Insertion_Sort_BB(TextPointer* a, uint32_t count, uint32_t depth, uint32_t length);

// Sorts by the bytes from `depth` on; ranges below 20 are finished by
// Insertion_Sort_BB over BB_Order bytes, so every text needs a zero byte
// (which ends the radix descent) or depth + BB_Order readable bytes.
void Multikey_Quicksort(TextPointer* a, uint32_t count, uint32_t depth);
void Multikey_Sort(TextPointer* a, uint32_t count);

} // namespace parvell
