#pragma once
// pendro's compressor: greedy LZ77 over a 16 MiB window, with candidates from
// two rolling hashes (10 and 5 bytes) that share one table of short buckets.

#include "lz77/pendro/zeroed_memory.h"

#include <cstddef>
#include <cstdint>

namespace pendro {

constexpr size_t kBlockSize = size_t{1} << 24;  // also the window
constexpr size_t kTableEntries = size_t{1} << 23;

// Largest token output of one block of n bytes: literal runs add one header
// per 64 bytes, and no match token is longer than the bytes it stands for.
constexpr size_t max_compressed_size(size_t n)
{
    return n + n / 64 + 16;
}

class Compressor {
public:
    // False when the 32 MiB buffer or the 32 MiB table cannot be had.
    bool allocate();

    // Where the next block of up to kBlockSize bytes is to be read.
    uint8_t* block() { return buffer_.data() + kBlockSize; }

    // Compresses the n bytes read into block() and returns the end of the
    // tokens written to `out` (max_compressed_size(n) bytes). A full block
    // then moves to the window half, so the next one can refer back to it.
    uint8_t* compress_block(size_t n, uint8_t* out);

private:
    struct Hashes {
        uint32_t bucket[2] = {0, 0};  // first entry of each hash's bucket
    };
    void search(uint32_t i, uint32_t end, uint32_t& best_length, uint32_t& best_position) const;
    void enter(uint32_t position, uint32_t end);
    void advance(Hashes& h, uint32_t position, uint32_t end) const;

    // Low half: the previous full block; high half: the current one; then a
    // few spare bytes for the wide comparisons at the block end.
    ZeroedMemory buffer_;
    ZeroedMemory table_memory_;
    uint32_t* table_ = nullptr;
    // The hashes at the start of the next block: they run on across blocks.
    Hashes hash_;
    // Every position is entered in order whatever the parse, so the hashes
    // of later positions are known before the parse gets there: they are
    // worked out kPrefetchDistance positions ahead, their buckets fetched
    // early, and kept here by position until the parse arrives.
    static constexpr uint32_t kHashRing = 64;
    Hashes ring_[kHashRing];
    Hashes ahead_;
    uint32_t ahead_position_ = 0;
    void look_ahead_one(uint32_t end);
};

} // namespace pendro
