#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mirel {

// The hashed contexts' bit-history states, one 16-byte slot per context
// and nibble: a check byte, then the nibble's states as a binary tree
// (byte 1 for its first bit, 2-3 for the second, 4-7, 8-15). Byte 1 also
// ranks the slot when one must be replaced.
class NibbleHashTable {
public:
    // `memory` must be zero-filled, 64-byte aligned, a power of two bytes.
    NibbleHashTable(uint8_t* memory, size_t bytes) : t_(memory), mask_(uint32_t(bytes - 16)) {}

    static uint32_t hashOf(uint32_t i)
    {
        uint32_t h = i * 123456791u;
        h = (h << 16) | (h >> 16);
        return h * 234567891u;
    }

    uint32_t slotOffset(uint32_t h) const { return (h * 16) & mask_; }

    // Hints the cache about the stretch that get(i) will read.
    void prefetch(uint32_t i) const { __builtin_prefetch(t_ + slotOffset(hashOf(i))); }

    // The slot for context value i, claimed when none of its three places
    // holds it.
    uint8_t* get(uint32_t i)
    {
        const uint32_t h = hashOf(i);
        const uint8_t check = uint8_t(h >> 24);
        const uint32_t s = slotOffset(h);
        if (t_[s] == check) return t_ + s;
        if (t_[s ^ 16] == check) return t_ + (s ^ 16);
        if (t_[s ^ 32] == check) return t_ + (s ^ 32);
        uint32_t v = s;
        if (t_[s + 1] > t_[(s ^ 16) + 1] || t_[s + 1] > t_[(s ^ 32) + 1]) v = s ^ 16;
        if (t_[v + 1] > t_[(v ^ 48) + 1]) v ^= 48;
        std::memset(t_ + v, 0, 16);
        t_[v] = check;
        return t_ + v;
    }

private:
    uint8_t* t_;
    uint32_t mask_;
};

} // namespace mirel
