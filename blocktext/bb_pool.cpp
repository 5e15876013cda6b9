#include "blocktext/bb_pool.h"

#include <cstdlib>

namespace parvell {

namespace {

// Insertion sort of a few words by their bits from `shift` up.
void insert_words(uint64_t* a, size_t n, uint32_t shift)
{
    for (size_t i = 1; i < n; ++i) {
        const uint64_t v = a[i];
        size_t k = i;
        for (; k > 0 && (a[k - 1] >> shift) > (v >> shift); --k)
            a[k] = a[k - 1];
        a[k] = v;
    }
}

// In-place radix sort of words by their byte at `shift` and, within each
// byte, by the bytes below it down to the one that holds bit `lowest` (the
// lowest bit of the block); short runs go to the insertion sort. Bits below
// `lowest` that share its byte are the position's: they only split a group
// of equal blocks into neighbouring parts. Recursion is at most 8 deep.
void sort_words(uint64_t* a, size_t n, int shift, int lowest, uint32_t position_bits)
{
    constexpr size_t kShort = 32;
    for (;;) {
        if (n < kShort) {
            insert_words(a, n, position_bits);
            return;
        }
        size_t count[256] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[(a[i] >> shift) & 255];
        const int next = shift - 8;
        const bool deeper = next > lowest - 8;
        const size_t first = (a[0] >> shift) & 255;
        if (count[first] == n) {  // one byte value for all: nothing to move
            if (!deeper)
                return;
            shift = next;
            continue;
        }
        size_t head[256];
        size_t tail[256];
        size_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            head[b] = sum;
            sum += count[b];
            tail[b] = sum;
        }
        for (int b = 0; b < 256; ++b) {
            while (head[b] < tail[b]) {
                uint64_t v = a[head[b]];
                size_t d = (v >> shift) & 255;
                while (d != static_cast<size_t>(b)) {
                    const uint64_t t = a[head[d]];
                    a[head[d]++] = v;
                    v = t;
                    d = (v >> shift) & 255;
                }
                a[head[b]++] = v;
            }
        }
        if (deeper) {
            size_t from = 0;
            for (int b = 0; b < 256; ++b) {
                if (count[b] > 1)
                    sort_words(a + from, count[b], next, lowest, position_bits);
                from += count[b];
            }
        }
        return;
    }
}

} // namespace

bool SortedBlocks::allocate(uint32_t count, uint32_t order)
{
    release();
    if (count > kMaxPositions || order == 0 || order > 8)
        return false;
    count_ = count;
    order_ = order;
    position_bits_ = count < 2 ? 0 : 64 - static_cast<uint32_t>(__builtin_clzll(count - 1));
    const uint32_t block_bits = 8 * order;
    range_bits_ = block_bits + position_bits_ > 64 ? block_bits + position_bits_ - 64 : 0;
    ranges_ = size_t{1} << range_bits_;
    words_ = static_cast<uint64_t*>(malloc(count == 0 ? 1 : size_t{count} * sizeof(uint64_t)));
    ends_ = static_cast<uint32_t*>(malloc(ranges_ * sizeof(uint32_t)));
    if (words_ == nullptr || ends_ == nullptr) {
        release();
        return false;
    }
    return true;
}

void SortedBlocks::release()
{
    free(words_);
    free(ends_);
    words_ = nullptr;
    ends_ = nullptr;
    ranges_ = 0;
}

void SortedBlocks::sort(const uint8_t* text)
{
    const BlockKey key(order_);
    const uint32_t range_shift = 64 - range_bits_;
    const auto range_of = [&](uint64_t k) { return range_bits_ == 0 ? 0 : static_cast<size_t>(k >> range_shift); };

    // One pass over the text counts the ranges, a second deals every
    // position into its range: the text itself serves as the source of this
    // first radix pass, so no second array is needed.
    memset(ends_, 0, ranges_ * sizeof(uint32_t));
    for (uint32_t i = 0; i < count_; ++i)
        ++ends_[range_of(key(text + i))];
    uint32_t start = 0;
    for (size_t r = 0; r < ranges_; ++r) {
        const uint32_t size = ends_[r];
        ends_[r] = start;
        start += size;
    }
    for (uint32_t i = 0; i < count_; ++i) {
        const uint64_t k = key(text + i);
        words_[ends_[range_of(k)]++] = k << range_bits_ | i;
    }

    // Within a range the words order by the rest of the block above the
    // position; equal blocks compare equal, whatever their positions.
    const int lowest_block_bit = 64 - static_cast<int>(8 * order_ - range_bits_);
    start = 0;
    for (size_t r = 0; r < ranges_; ++r) {
        const uint32_t end = ends_[r];
        sort_words(words_ + start, end - start, 56, lowest_block_bit, position_bits_);
        start = end;
    }
}

void SortedBlocks::spread_triads(size_t whole, std::vector<uint32_t>& triads)
{
    // Only the pairs are left to keep: give the rest of the words back
    // before the triads are made.
    free(ends_);
    ends_ = nullptr;
    ranges_ = 0;
    if (whole == 0) {
        release();
        triads.clear();
        return;
    }
    if (void* kept = realloc(words_, whole * sizeof(uint64_t)); kept != nullptr)
        words_ = static_cast<uint64_t*>(kept);
    triads.assign(whole, 0);
    for (size_t w = 0; w < whole; ++w)
        triads[words_[w] >> 32] = static_cast<uint32_t>(words_[w]);
    release();
}

int32_t qv_gain(uint32_t n, uint32_t distinct, uint32_t order)
{
    // Signed 32-bit as the report prints it; every term fits for texts up to
    // the 384 MiB limit and pools up to 16,777,216 blocks of 8 bytes.
    const int64_t gain = int64_t{n} - 3 * int64_t{n / order} - int64_t{distinct} * order - int64_t{n % order};
    return static_cast<int32_t>(gain);
}

} // namespace parvell
