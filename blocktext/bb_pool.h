#pragma once
// The pool of distinct building blocks, made from the sorted positions of
// the text: each distinct block once, in ascending byte order, and for every
// whole block of the text the index of its block in the pool.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The positions of a text that start a block, sorted by their blocks, one
// 8-byte word per position: the position in the low bits, the block's bytes
// above it. When the block and the position do not fit one word together,
// the block's first bits are left out of the word and say instead which of
// the table's ranges holds it, so neither the sort nor the walk over it
// goes back to the text to compare. Positions whose blocks are equal end
// up adjacent, in no particular order among themselves.
class SortedBlocks {
public:
    SortedBlocks() = default;
    SortedBlocks(const SortedBlocks&) = delete;
    SortedBlocks& operator=(const SortedBlocks&) = delete;
    ~SortedBlocks() { release(); }

    // Room for `count` positions (at most kMaxPositions) of blocks of
    // `order` (1..8) bytes; false when the memory cannot be had. Nothing is
    // touched yet. Besides the words, the range table takes 4 bytes for each
    // of 2^(8 x order + bits of the last position - 64) ranges: at most 2^21
    // for blocks of 7 bytes.
    bool allocate(uint32_t count, uint32_t order);
    // Sorts positions 0..count-1 of `text`, each with 8 readable bytes.
    void sort(const uint8_t* text);
    void release();

    uint32_t count() const { return count_; }
    // The position of the j-th block in sorted order, until the walk.
    uint32_t position(size_t j) const { return static_cast<uint32_t>(words_[j] & position_mask()); }

    // Hands each distinct block once, in ascending order, to write(block
    // bytes), and sets triads (n / order of them: one for every position
    // that is a multiple of `order`) to the pool index of that position's
    // block. Returns the number of distinct blocks, or stops early (with
    // what was counted) when write returns false. Consumes the sort: the
    // words are released on the way, before the triads take their memory.
    template <class Write>
    uint64_t for_each_distinct_block(const uint8_t* text, std::vector<uint32_t>& triads, Write write, bool& stopped);

    static constexpr uint32_t kMaxPositions = uint32_t{1} << 29;

private:
    uint64_t position_mask() const { return (uint64_t{1} << position_bits_) - 1; }
    // Turns the (whole-block number << 32 | pool index) pairs that the walk
    // left in the first `whole` words into triads.
    void spread_triads(size_t whole, std::vector<uint32_t>& triads);

    uint64_t* words_ = nullptr;
    // ends_[r] is one past the last word of range r (the words whose blocks
    // begin with the bits r); ranges_ of them.
    uint32_t* ends_ = nullptr;
    uint32_t count_ = 0;
    uint32_t order_ = 0;
    uint32_t position_bits_ = 0;
    uint32_t range_bits_ = 0;
    size_t ranges_ = 0;
};

template <class Write>
uint64_t SortedBlocks::for_each_distinct_block(const uint8_t* text, std::vector<uint32_t>& triads, Write write,
                                               bool& stopped)
{
    stopped = false;
    uint64_t distinct = 0;
    // Word j, once read, is free: the pair of whole block number w goes to
    // word w, and w never passes j.
    size_t whole = 0;
    size_t j = 0;
    const uint64_t mask = position_mask();
    for (size_t r = 0; r < ranges_; ++r) {
        const size_t end = ends_[r];
        for (; j < end; ++j) {
            const uint64_t word = words_[j];
            const uint32_t position = static_cast<uint32_t>(word & mask);
            // The last word of a range always closes its group.
            const bool last = j + 1 == end || (words_[j + 1] >> position_bits_) != (word >> position_bits_);
            if (position % order_ == 0)
                words_[whole++] = uint64_t{position / order_} << 32 | static_cast<uint32_t>(distinct);
            if (last) {
                if (!write(text + position)) {
                    stopped = true;
                    return distinct;
                }
                ++distinct;
            }
        }
    }
    spread_triads(whole, triads);
    return distinct;
}

// Size saved by the QV layout over the text itself (negative: it grows).
int32_t qv_gain(uint32_t n, uint32_t distinct, uint32_t order);

} // namespace parvell
