/*
 * Gives the sort templates of the header plain function-pointer entry points: ByPointer makes the
 * caller's comparator a type, and CompareBB does the work of Compare_BB.
 */
#include "blocktext/block_sort.h"

namespace parvell {

namespace {
struct ByPointer {
    Comparator compare;
    int operator()(const uint8_t* a, const uint8_t* b) const { return compare(a, b); }
};
} // namespace

void Quicksort(void* base, size_t count, size_t width, Comparator compare)
{
    detail::quicksort(base, count, width, ByPointer{compare});
}

void Quicksort_Shortsort(uint8_t* low, uint8_t* high, size_t width, Comparator compare)
{
    // shortsort takes its comparator by non-const reference, so it needs a named object.
    ByPointer by{compare};
    detail::shortsort(low, high, width, by);
}

int Compare_BB(const void* a, const void* b)
{
    return CompareBB{}(static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(b));
}

} // namespace parvell
