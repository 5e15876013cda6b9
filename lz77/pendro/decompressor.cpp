/*
 * Expands tokens into a circular buffer whose write position is the running output count masked to
 * the ring size. decode reads each header, works out length and distance, and hands over to
 * copy_literals or copy_match, which write at that count and then advance it. allocate must
 * succeed before anything else touches the ring, and the caller has to drain new output between
 * decode calls.
 */
#include "lz77/pendro/decompressor.h"

#include "lz77/pendro/token_format.h"

#include <cstdlib>
#include <cstring>

namespace pendro {

namespace {
constexpr uint64_t kRingMask = kRingSize - 1;
static_assert(kMaxDecodeInput / 3 * 64 + 2 * kLongestToken < kRingSize,
              "one decode call must not overwrite output not yet drained");
} // namespace

void Decompressor::FreeDeleter::operator()(void* p) const
{
    free(p);
}

bool Decompressor::allocate()
{
    ring_.reset(static_cast<uint8_t*>(calloc(kRingSize, 1)));
    count_ = 0;
    reaches_before_start_ = false;
    return ring_ != nullptr;
}

void Decompressor::reset()
{
    // Output fills the ring from index 0, so until the first wrap the bytes past count_ are still
    // zero and need no clearing.
    memset(ring_.get(), 0, count_ < kRingSize ? static_cast<size_t>(count_) : kRingSize);
    count_ = 0;
    reaches_before_start_ = false;
}

void Decompressor::copy_literals(const uint8_t* in, uint32_t length)
{
    uint8_t* ring = ring_.get();
    const size_t at = static_cast<size_t>(count_ & kRingMask);
    if (at + length <= kRingSize) {
        memcpy(ring + at, in, length);
    } else {
        // With 10 bytes left before the ring's end, a run of 64 puts 10 there and 54 at the front.
        const size_t first = kRingSize - at;
        memcpy(ring + at, in, first);
        memcpy(ring, in + first, length - first);
    }
    count_ += length;
}

void Decompressor::copy_match(uint32_t length, uint32_t distance)
{
    uint8_t* ring = ring_.get();
    const size_t to = static_cast<size_t>(count_ & kRingMask);
    const size_t from = static_cast<size_t>((count_ - distance) & kRingMask);
    if (distance >= length && distance < kRingSize && to + length <= kRingSize && from + length <= kRingSize) {
        // Unwrapped, and the source never runs into bytes this copy writes
        // before reading them, so a block move gives the byte-wise result.
        memmove(ring + to, ring + from, length);
    } else {
        // Overlapping matches repeat their own output, so byte by byte.
        for (uint32_t k = 0; k < length; ++k)
            ring[(count_ + k) & kRingMask] = ring[(count_ + k - distance) & kRingMask];
    }
    count_ += length;
}

size_t Decompressor::decode(const uint8_t* in, size_t n)
{
    size_t at = 0;
    while (at < n) {
        const unsigned t = in[at];
        const size_t left = n - at;
        uint32_t length;
        uint32_t distance;
        size_t size;
        if (t < NearMatchToken) {
            length = t - RunToken + 1;
            if (left < 1 + length)
                break;
            copy_literals(in + at + 1, length);
            at += 1 + length;
            continue;
        }
        if (t < MatchToken16) {
            size = 2;
            if (left < size)
                break;
            // Token 75 followed by 16 is 11 above the base: 11 >> 3 gives length 6, and 75 & 7
            // puts 3 above the low byte, so the distance is 3 * 256 + 16 + 1 = 785.
            length = kNearMinLength + ((t - NearMatchToken) >> 3);
            distance = (((t & 7u) << 8) | in[at + 1]) + 1;
        } else if (t < MatchToken24) {
            size = 3;
            if (left < size)
                break;
            length = t - (MatchToken16 - 1);
            distance = ((static_cast<uint32_t>(in[at + 1]) << 8) | in[at + 2]) + 1;
        } else {
            size = 4;
            if (left < size)
                break;
            length = t - (MatchToken24 - 1);
            distance =
                ((static_cast<uint32_t>(in[at + 1]) << 16) | (static_cast<uint32_t>(in[at + 2]) << 8) | in[at + 3]) + 1;
        }
        // Without this test the masked index in copy_match would quietly supply ring bytes the
        // stream never produced.
        if (distance > count_) {
            reaches_before_start_ = true;
            break;
        }
        copy_match(length, distance);
        at += size;
    }
    return at;
}

} // namespace pendro
