#pragma once
// The in-place sort of fixed-width elements by a caller's comparator, and
// the comparator that orders text pointers by their first BB_Order bytes.
// No recursion: pending ranges wait on two small fixed stacks. (Parvell's
// own compression sorts its positions with SortedBlocks, bb_pool.h.)

#include "blocktext/bb_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace parvell {

using Comparator = int (*)(const void*, const void*);

// Sorts `count` elements of `width` bytes at `base` into ascending order;
// not stable. Nothing happens for fewer than 2 elements or a width of 0.
void Quicksort(void* base, size_t count, size_t width, Comparator compare);

// Selection sort of the elements from `low` to `high` inclusive.
void Quicksort_Shortsort(uint8_t* low, uint8_t* high, size_t width, Comparator compare);

// a and b point at two text pointers; compares the BB_Order bytes they
// address as unsigned bytes and returns the first difference (0 if none).
int Compare_BB(const void* a, const void* b);

namespace detail {

inline void swap_elements(uint8_t* a, uint8_t* b, size_t width)
{
    if (a == b)
        return;
    if (width % 8 == 0) {  // pointers: a word at a time
        for (size_t k = 0; k < width; k += 8) {
            uint64_t x;
            uint64_t y;
            memcpy(&x, a + k, 8);
            memcpy(&y, b + k, 8);
            memcpy(a + k, &y, 8);
            memcpy(b + k, &x, 8);
        }
        return;
    }
    while (width-- > 0) {
        const uint8_t t = *a;
        *a++ = *b;
        *b++ = t;
    }
}

template <class Compare>
void shortsort(uint8_t* low, uint8_t* high, size_t width, Compare& compare)
{
    while (high > low) {
        uint8_t* largest = low;
        for (uint8_t* p = low + width; p <= high; p += width)
            if (compare(p, largest) > 0)
                largest = p;
        swap_elements(largest, high, width);
        high -= width;
    }
}

// The sort itself, with the comparator as a type so a known one can be
// inlined; Quicksort is this with a plain function pointer.
template <class Compare>
void quicksort(void* base, size_t count, size_t width, Compare compare)
{
    if (count < 2 || width == 0)
        return;
    constexpr int kStackSize = 62;
    uint8_t* low_stack[kStackSize];
    uint8_t* high_stack[kStackSize];
    int depth = 0;

    uint8_t* lo = static_cast<uint8_t*>(base);
    uint8_t* hi = lo + width * (count - 1);
    for (;;) {
        const size_t size = static_cast<size_t>(hi - lo) / width + 1;
        if (size <= 8) {
            shortsort(lo, hi, width, compare);
        } else {
            uint8_t* mid = lo + (size / 2) * width;
            if (compare(lo, mid) > 0)
                swap_elements(lo, mid, width);
            if (compare(lo, hi) > 0)
                swap_elements(lo, hi, width);
            if (compare(mid, hi) > 0)
                swap_elements(mid, hi, width);

            uint8_t* loguy = lo;
            uint8_t* higuy = hi;
            for (;;) {
                if (mid > loguy) {
                    do
                        loguy += width;
                    while (loguy < mid && compare(loguy, mid) <= 0);
                }
                if (mid <= loguy) {
                    do
                        loguy += width;
                    while (loguy <= hi && compare(loguy, mid) <= 0);
                }
                do
                    higuy -= width;
                while (higuy > mid && compare(higuy, mid) > 0);
                if (higuy < loguy)
                    break;
                swap_elements(loguy, higuy, width);
                // The pivot travels with its element.
                if (mid == higuy)
                    mid = loguy;
            }

            // Elements equal to the pivot next to it stay out of the left part.
            higuy += width;
            if (mid < higuy) {
                do
                    higuy -= width;
                while (higuy > mid && compare(higuy, mid) == 0);
            }
            if (mid >= higuy) {
                do
                    higuy -= width;
                while (higuy > lo && compare(higuy, mid) == 0);
            }

            // Stack the larger part and go on with the smaller, so the stack
            // stays near log2(count) deep.
            if (higuy - lo >= hi - loguy) {
                if (lo < higuy) {
                    low_stack[depth] = lo;
                    high_stack[depth] = higuy;
                    ++depth;
                }
                if (loguy < hi) {
                    lo = loguy;
                    continue;
                }
            } else {
                if (loguy < hi) {
                    low_stack[depth] = loguy;
                    high_stack[depth] = hi;
                    ++depth;
                }
                if (lo < higuy) {
                    hi = higuy;
                    continue;
                }
            }
        }
        if (depth == 0)
            return;
        --depth;
        lo = low_stack[depth];
        hi = high_stack[depth];
    }
}

} // namespace detail

// Compare_BB on the text pointers themselves, for the inlined sort.
inline int compare_blocks(const uint8_t* a, const uint8_t* b)
{
    for (uint32_t k = 0; k < BB_Order; ++k)
        if (a[k] != b[k])
            return static_cast<int>(a[k]) - static_cast<int>(b[k]);
    return 0;
}

struct CompareBB {
    int operator()(const uint8_t* a, const uint8_t* b) const
    {
        const uint8_t* pa;
        const uint8_t* pb;
        memcpy(&pa, a, sizeof pa);
        memcpy(&pb, b, sizeof pb);
        return compare_blocks(pa, pb);
    }
};

} // namespace parvell
