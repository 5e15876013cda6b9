/*
 * Plain loops over bytes and pointers that keep no state between calls.
 */
#include "blocktext/byte_strings.h"

namespace parvell {

int Compare_Strings(const uint8_t* a, const uint8_t* b)
{
    // The end is tested only on equal bytes: if one string ends first, its 0 differs from the
    // other byte, so "ab" against "abc" gives 0 - 99.
    while (*a == *b) {
        if (*a == 0)
            return 0;
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int Compare_Bytes(const uint8_t* a, const uint8_t* b, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        if (a[k] != b[k])
            return static_cast<int>(a[k]) - static_cast<int>(b[k]);
    return 0;
}

uint8_t* Copy_Bytes(uint8_t* destination, const uint8_t* source, uint32_t n)
{
    // With overlap, a destination one byte past the source spreads the first byte over the range.
    for (uint32_t k = 0; k < n; ++k)
        destination[k] = source[k];
    return destination;
}

void Swap_Bytes(uint8_t* a, uint8_t* b, uint32_t n)
{
    if (a == b)
        return;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

void Swap_Pointer_Ranges(const uint8_t** a, const uint8_t** b, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

} // namespace parvell
