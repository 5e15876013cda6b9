#pragma once
// The pool of distinct building blocks, made from the sorted positions of
// the text: each distinct block once, in ascending byte order, and for every
// whole block of the text the index of its block in the pool.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace parvell {

// A block of 1..8 bytes as a number that orders as its bytes do: read as one
// big-endian word and cut to the block. Needs 8 readable bytes at p.
struct BlockKey {
    uint64_t keep;
    explicit BlockKey(uint32_t order) : keep(~uint64_t{0} << (64 - 8 * order)) {}
    uint64_t operator()(const uint8_t* p) const
    {
        uint64_t v;
        memcpy(&v, p, 8);
        return __builtin_bswap64(v) & keep;
    }
};

// One text position with its block's key beside it, so the sort compares
// without going back to the text.
struct KeyedBlock {
    uint64_t key;
    uint32_t position;
    uint32_t unused;
};

struct CompareKeyedBlocks {
    int operator()(const uint8_t* a, const uint8_t* b) const
    {
        uint64_t x;
        uint64_t y;
        memcpy(&x, a, 8);
        memcpy(&y, b, 8);
        return (x > y) - (x < y);
    }
};

// The positions 0..count-1 of `text` (each with 8 readable bytes) with their
// keys.
void key_blocks(const uint8_t* text, uint32_t count, uint32_t order, KeyedBlock* out);

// Walks `count` positions sorted by key and hands each distinct block once,
// in ascending order, to write(block bytes). Sets triads[position / order]
// for every position that starts a whole block (a multiple of `order`) to
// its block's pool index. Returns the number of distinct blocks, or stops
// early (with what was counted) when write returns false.
template <class Write>
uint64_t for_each_distinct_block(const KeyedBlock* sorted, size_t count, const uint8_t* text, uint32_t order,
                                 uint32_t* triads, Write write, bool& stopped)
{
    stopped = false;
    uint64_t distinct = 0;
    for (size_t j = 0; j < count; ++j) {
        const uint32_t position = sorted[j].position;
        if (position % order == 0)
            triads[position / order] = static_cast<uint32_t>(distinct);
        // The last position always closes its group.
        if (j + 1 == count || sorted[j].key != sorted[j + 1].key) {
            if (!write(text + position)) {
                stopped = true;
                return distinct;
            }
            ++distinct;
        }
    }
    return distinct;
}

// Size saved by the QV layout over the text itself (negative: it grows).
int32_t qv_gain(uint32_t n, uint32_t distinct, uint32_t order);

} // namespace parvell
