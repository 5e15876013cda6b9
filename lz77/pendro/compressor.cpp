#include "lz77/pendro/compressor.h"

#include "lz77/pendro/token_format.h"

#include <cstring>
#include <emmintrin.h>

namespace pendro {

namespace {

constexpr uint32_t kBlockStart = static_cast<uint32_t>(kBlockSize);
constexpr size_t kBufferSpare = 16;
constexpr size_t kTableSpare = 16;
constexpr uint32_t kTableMask = static_cast<uint32_t>(kTableEntries - 1);
constexpr uint32_t kLongEnough = 128;  // stop scanning buckets here
// How many positions ahead a bucket is fetched: enough to cover a memory
// access at the few nanoseconds a position takes.
constexpr uint32_t kPrefetchDistance = 32;

struct HashShape {
    uint32_t look_ahead;  // bytes the hash covers, and its good-enough length
    uint32_t bucket_shift;
    uint32_t multiplier;
};
// The multipliers carry the factors 4 and 16, so a byte drops out of the
// bucket index after 10 (resp. 5) further bytes.
constexpr HashShape kHashes[2] = {{10, 4, 44}, {5, 3, 48}};

// Equal bytes at a and b, at most `limit`.
inline uint32_t common_length(const uint8_t* a, const uint8_t* b, uint32_t limit)
{
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        if (x != y)
            return n + static_cast<uint32_t>(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Bit s set for each of the `slots` (8 or 16) entries whose top byte is
// `first`.
inline uint32_t slots_with_first_byte(const uint32_t* bucket, uint32_t slots, uint32_t first)
{
    const __m128i want = _mm_set1_epi32(static_cast<int>(first));
    uint32_t mask = 0;
    for (uint32_t s = 0; s < slots; s += 4) {
        const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bucket + s));
        const __m128i equal = _mm_cmpeq_epi32(_mm_srli_epi32(entries, 24), want);
        mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(equal))) << s;
    }
    return mask;
}

} // namespace

bool Compressor::allocate()
{
    // An all-zero table is the start state.
    if (!buffer_.allocate(2 * kBlockSize + kBufferSpare) ||
        !table_memory_.allocate((kTableEntries + kTableSpare) * sizeof(uint32_t)))
        return false;
    table_ = reinterpret_cast<uint32_t*>(table_memory_.data());
    hash_ = Hashes{};
    return true;
}

inline void Compressor::search(uint32_t i, uint32_t end, uint32_t& best_length, uint32_t& best_position) const
{
    const uint8_t* buf = buffer_.data();
    const uint32_t first = buf[i];
    best_length = 0;
    best_position = 0;
    for (int k = 0; k < 2; ++k) {
        const uint32_t* bucket = table_ + ring_[i % kHashRing].bucket[k];
        // The slots whose stored first byte matches, found four at a time;
        // they are then taken in slot order, as a plain scan would.
        uint32_t candidates = slots_with_first_byte(bucket, 1u << kHashes[k].bucket_shift, first);
        while (candidates != 0 && best_length < kLongEnough) {
            const uint32_t entry = bucket[__builtin_ctz(candidates)];
            candidates &= candidates - 1;
            // The stored 24 bits name a position in the current block when
            // that lies before i, else the same offset in the previous one.
            uint32_t p = (entry & 0xFFFFFF) + kBlockStart;
            if (p >= i)
                p -= kBlockStart;
            if (p == 0 || p >= i || i - p >= kBlockStart)
                continue;
            const uint32_t length = common_length(buf + p, buf + i, end - i);
            if (length > best_length || (length == best_length && p > best_position)) {
                best_length = length;
                best_position = p;
            }
        }
        if (best_length >= kHashes[k].look_ahead)
            break;
    }
}

inline void Compressor::advance(Hashes& h, uint32_t position, uint32_t end) const
{
    const uint8_t* buf = buffer_.data();
    for (int k = 0; k < 2; ++k) {
        const HashShape& shape = kHashes[k];
        if (position + shape.look_ahead < end) {
            // Each byte goes in as its value plus one, so a hash that has not
            // yet taken a whole window's bytes matches no window at all,
            // rather than one that starts with zero bytes.
            const uint32_t value = h.bucket[k] >> shape.bucket_shift;
            const uint32_t byte = buf[position + shape.look_ahead] + 1u;
            h.bucket[k] = ((value * shape.multiplier + byte) << shape.bucket_shift) & kTableMask;
        }
    }
}

inline void Compressor::look_ahead_one(uint32_t end)
{
    advance(ahead_, ahead_position_, end);
    ++ahead_position_;
    ring_[ahead_position_ % kHashRing] = ahead_;
    __builtin_prefetch(table_ + ahead_.bucket[0]);
    __builtin_prefetch(table_ + ahead_.bucket[1]);
}

inline void Compressor::enter(uint32_t position, uint32_t end)
{
    const uint8_t* buf = buffer_.data();
    const Hashes& h = ring_[position % kHashRing];
    const uint32_t entry = (static_cast<uint32_t>(buf[position]) << 24) | (position & 0xFFFFFF);
    table_[h.bucket[0] + (position & 15)] = entry;
    table_[h.bucket[1] + (position & 7)] = entry;
    if (ahead_position_ < end)
        look_ahead_one(end);
}

uint8_t* Compressor::compress_block(size_t n, uint8_t* out)
{
    uint8_t* buf = buffer_.data();
    const uint32_t end = kBlockStart + static_cast<uint32_t>(n);
    ahead_ = hash_;
    ahead_position_ = kBlockStart;
    ring_[kBlockStart % kHashRing] = ahead_;
    while (ahead_position_ < end && ahead_position_ < kBlockStart + kPrefetchDistance)
        look_ahead_one(end);
    uint32_t pending = 0;
    uint32_t i = kBlockStart;
    while (i < end) {
        uint32_t length;
        uint32_t position;
        search(i, end, length, position);
        const uint32_t distance = i - position;
        // Farther distances cost a longer token, so they must save more.
        const uint32_t needed = 5 + (distance >= kNearDistanceLimit ? 1 : 0) + (distance >= kShortDistanceLimit ? 1 : 0);
        if (length >= needed && distance >= 1 && distance < kBlockStart) {
            write_literal_run(buf, i, pending, out);
            write_match(length, distance, out);
            for (const uint32_t stop = i + length; i < stop; ++i)
                enter(i, end);
        } else {
            ++pending;
            enter(i, end);
            ++i;
        }
    }
    write_literal_run(buf, end, pending, out);
    hash_ = ahead_;
    if (n == kBlockSize)
        memcpy(buf, buf + kBlockStart, kBlockSize);
    return out;
}

} // namespace pendro
