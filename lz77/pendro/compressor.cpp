#include "lz77/pendro/compressor.h"

#include "lz77/pendro/token_format.h"

#include <cstdlib>
#include <cstring>

namespace pendro {

namespace {

constexpr uint32_t kBlockStart = static_cast<uint32_t>(kBlockSize);
constexpr size_t kBufferSpare = 16;
constexpr size_t kTableSpare = 16;
constexpr uint32_t kTableMask = static_cast<uint32_t>(kTableEntries - 1);
constexpr uint32_t kLongEnough = 128;  // stop scanning buckets here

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

} // namespace

void Compressor::FreeDeleter::operator()(void* p) const
{
    free(p);
}

bool Compressor::allocate()
{
    // calloc: both must start zeroed (an all-zero table is the start state),
    // and the pages are only touched as blocks fill them.
    buffer_.reset(static_cast<uint8_t*>(calloc(2 * kBlockSize + kBufferSpare, 1)));
    table_memory_.reset(static_cast<uint8_t*>(calloc((kTableEntries + kTableSpare) * sizeof(uint32_t) + 64, 1)));
    if (!buffer_ || !table_memory_)
        return false;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(table_memory_.get());
    table_ = reinterpret_cast<uint32_t*>((raw + 63) & ~uintptr_t{63});
    hash_[0] = hash_[1] = 0;
    return true;
}

void Compressor::search(uint32_t i, uint32_t end, uint32_t& best_length, uint32_t& best_position) const
{
    const uint8_t* buf = buffer_.get();
    const uint32_t first = buf[i];
    best_length = 0;
    best_position = 0;
    for (int k = 0; k < 2; ++k) {
        const uint32_t* bucket = table_ + hash_[k];
        const uint32_t slots = 1u << kHashes[k].bucket_shift;
        for (uint32_t s = 0; s < slots && best_length < kLongEnough; ++s) {
            const uint32_t entry = bucket[s];
            if ((entry >> 24) != first)
                continue;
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

void Compressor::enter(uint32_t position, uint32_t end)
{
    const uint8_t* buf = buffer_.get();
    const uint32_t entry = (static_cast<uint32_t>(buf[position]) << 24) | (position & 0xFFFFFF);
    table_[hash_[0] + (position & 15)] = entry;
    table_[hash_[1] + (position & 7)] = entry;
    for (int k = 0; k < 2; ++k) {
        const HashShape& h = kHashes[k];
        if (position + h.look_ahead < end) {
            const uint32_t value = hash_[k] >> h.bucket_shift;
            hash_[k] = ((value * h.multiplier + buf[position + h.look_ahead]) << h.bucket_shift) & kTableMask;
        }
    }
}

uint8_t* Compressor::compress_block(size_t n, uint8_t* out)
{
    uint8_t* buf = buffer_.get();
    const uint32_t end = kBlockStart + static_cast<uint32_t>(n);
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
    if (n == kBlockSize)
        memcpy(buf, buf + kBlockStart, kBlockSize);
    return out;
}

} // namespace pendro
