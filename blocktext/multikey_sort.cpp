/*
 * Sorts an array of text pointers in place; the texts themselves are not moved or written.
 * Multikey_Quicksort splits a range by the byte at one depth into smaller, equal and larger: the
 * outer parts are sorted again at the same depth, the equal part one byte deeper. Ranges under
 * kInsertionLimit go to Insertion_Sort_BB.
 */
#include "blocktext/multikey_sort.h"

#include "blocktext/bb_order.h"
#include "blocktext/byte_strings.h"

#include <algorithm>
#include <utility>

namespace parvell {

namespace {
constexpr uint32_t kInsertionLimit = 20;
constexpr uint32_t kNinther = 30;

inline uint8_t byte_at(TextPointer* e, uint32_t depth)
{
    return (*e)[depth];
}
} // namespace

TextPointer* Median_Of_Three(TextPointer* a, TextPointer* b, TextPointer* c, uint32_t depth)
{
    const uint8_t va = byte_at(a, depth);
    const uint8_t vb = byte_at(b, depth);
    if (va == vb)
        return a;
    const uint8_t vc = byte_at(c, depth);
    if (vc == va || vc == vb)
        return c;
    if (va < vb)
        return vb < vc ? b : (va < vc ? c : a);
    return vb > vc ? b : (va < vc ? a : c);
}

void Insertion_Sort_Strings(TextPointer* a, uint32_t count, uint32_t depth)
{
    for (uint32_t i = 1; i < count; ++i) {
        for (uint32_t j = i; j > 0; --j) {
            const uint8_t* s = a[j - 1] + depth;
            const uint8_t* t = a[j] + depth;
            while (*s == *t && *s != 0) {
                ++s;
                ++t;
            }
            // Equal texts stop here too, so they keep their order.
            if (*s <= *t)
                break;
            std::swap(a[j], a[j - 1]);
        }
    }
}

uint32_t Insertion_Sort_BB(TextPointer* a, uint32_t count, uint32_t depth, uint32_t length)
{
    if (length == 0)
        return depth;
    for (uint32_t i = 1; i < count; ++i) {
        for (uint32_t j = i; j > 0; --j) {
            if (Compare_Bytes(a[j - 1] + depth, a[j] + depth, length) <= 0)
                break;
            std::swap(a[j], a[j - 1]);
        }
    }
    return depth;
}

void Multikey_Quicksort(TextPointer* a, uint32_t n, uint32_t d)
{
    while (n >= kInsertionLimit) {
        TextPointer* pl = a;
        TextPointer* pm = a + n / 2;
        TextPointer* pn = a + n - 1;
        if (n > kNinther) {
            // For n = 40, s is 5 and the three medians are taken from a[0], a[5], a[10], then
            // a[15], a[20], a[25], then a[29], a[34], a[39].
            const uint32_t s = n / 8;
            pl = Median_Of_Three(pl, pl + s, pl + 2 * s, d);
            pm = Median_Of_Three(pm - s, pm, pm + s, d);
            pn = Median_Of_Three(pn - 2 * s, pn - s, pn, d);
        }
        pm = Median_Of_Three(pl, pm, pn, d);
        std::swap(a[0], *pm);
        const int v = byte_at(a, d);

        // a[1..pa) and (pd..n) collect bytes equal to v, a[pa..pb) smaller
        // ones, (pc..pd] larger ones.
        uint32_t pa = 1;
        uint32_t pb = 1;
        uint32_t pc = n - 1;
        uint32_t pd = n - 1;
        for (;;) {
            int r;
            while (pb <= pc && (r = byte_at(a + pb, d) - v) <= 0) {
                if (r == 0)
                    std::swap(a[pa++], a[pb]);
                ++pb;
            }
            while (pb <= pc && (r = byte_at(a + pc, d) - v) >= 0) {
                if (r == 0)
                    std::swap(a[pc], a[pd--]);
                --pc;
            }
            if (pb > pc)
                break;
            std::swap(a[pb++], a[pc--]);
        }
        // Moves the equal pointers from the left end to the middle. Taking the shorter length
        // keeps the two swapped ranges from overlapping: with pa = 2 and pb = 7, a[0..2) trades
        // with a[5..7), which leaves the five smaller ones in front.
        uint32_t r = std::min(pa, pb - pa);
        Swap_Pointer_Ranges(a, a + pb - r, r);
        r = std::min(pd - pc, n - pd - 1);
        Swap_Pointer_Ranges(a + pb, a + n - r, r);

        r = pb - pa;
        if (r > 1)
            Multikey_Quicksort(a, r, d);
        // The pivot itself is in the equal part, so a[r] exists. If its byte is 0, these texts
        // have all ended alike and there is nothing deeper to compare.
        if (byte_at(a + r, d) != 0)
            Multikey_Quicksort(a + r, pa + n - pd - 1, d + 1);
        r = pd - pc;
        if (r <= 1)
            return;
        // The larger part goes on in this loop at the same depth instead of taking another call.
        a += n - r;
        n = r;
    }
    Insertion_Sort_BB(a, n, d, BB_Order);
}

void Multikey_Sort(TextPointer* a, uint32_t count)
{
    Multikey_Quicksort(a, count, 0);
}

} // namespace parvell
