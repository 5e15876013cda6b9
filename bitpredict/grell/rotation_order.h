#pragma once
#include <cstdint>

namespace grell {

// Bytes past the block that repeat its start, so short comparisons never
// have to wrap around.
constexpr int32_t kBlockSlack = 72;

// Fills B[n .. n+71] with B[k mod n], copying forward as the format does.
void fillSlack(uint8_t* block, int32_t n);

// The block's own ordering of positions: position i stands for the
// rotation that starts at B[i+1] and ends with B[i]. `block` must carry the
// slack. True when the rotation of i is strictly smaller than that of j;
// a negative i is never smaller, a negative j is larger than any position.
bool rotation_less(const uint8_t* block, int32_t n, int32_t i, int32_t j);

// Length of the shortest cycle the block's n bytes repeat exactly (n if
// none). Needs no work memory.
int32_t primitivePeriod(const uint8_t* block, int32_t n);

// Start of the smallest cyclic shift of s[0..m), which is unique when s
// repeats no shorter cycle.
int32_t smallestShift(const uint8_t* s, int32_t m);

// All positions 0..n-1 in rotation order, equal rotations in ascending
// position order, written to `order` (n entries). Worst case O(n log n)
// whatever the data, unlike a comparison sort, which is quadratic on long
// repeats. The block's bytes are moved while it runs and put back before
// it returns, also when it throws std::bad_alloc (its work arrays cannot
// be had).
void sortRotations(uint8_t* block, int32_t n, int32_t* order);

} // namespace grell
