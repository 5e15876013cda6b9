#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace grell {

// The block's rotation order (equal rotations in ascending position order)
// without a position for every byte: only one rotation in about sixteen,
// chosen so that any two rotations reach ranked ones after the same number
// of bytes, below 1024, has a rank. So two rotations compare in at most
// 1024 bytes and a rank lookup, whatever the data, while the ranks take a
// quarter of the block's size.
//
// The block's repeating cycle is turned in place to start at its smallest
// shift for as long as the object lives (byteAt reads the bytes as they
// were given); the destructor, or a constructor that throws, turns it back.
class SampledRotationOrder {
public:
    // `scratch` (scratchSize entries, may be null) is used while the ranks
    // are built if it is large enough. Throws std::bad_alloc.
    SampledRotationOrder(uint8_t* block, int32_t n, int32_t* scratch, int32_t scratchSize);
    ~SampledRotationOrder();
    SampledRotationOrder(const SampledRotationOrder&) = delete;
    SampledRotationOrder& operator=(const SampledRotationOrder&) = delete;

    // True when position i comes before position j: a smaller rotation, or
    // an equal one at a lower position. -1 comes after every position.
    bool before(int32_t i, int32_t j) const;

    // Receives sorted positions, a piece at a time.
    using Emit = std::function<void(const int32_t* positions, int32_t count)>;

    // Sorts positions begin..end-1 into that order with `work` (end - begin
    // entries) and hands them to `emit` in order. Returns how many of them
    // come before position 0.
    int32_t sortRange(int32_t begin, int32_t end, int32_t* work, const Emit& emit) const;

    // The first eight bytes of the rotation of position i, the first the
    // most significant, so that a smaller value means a smaller rotation.
    uint64_t leadingBytes(int32_t i) const;

    // Asks for the bytes that leadingBytes and byteAt will read for
    // position i to be brought into the cache.
    void prefetch(int32_t i) const;

    // Byte i of the block as it was given.
    uint8_t byteAt(int32_t i) const;

private:
    // Cycle start (0..p-1) of the rotation of position i.
    int32_t shiftOf(int32_t i) const;
    // Order of two different suffixes of the turned cycle, which is the
    // order of the rotations that start there.
    bool suffixLess(int32_t x, int32_t y) const;
    int32_t mergeLargeBucket(int32_t* items, int32_t count, bool countBeforeZero, const Emit& emit) const;
    void buildRanks(int32_t* scratch, int32_t scratchSize);
    bool refineRanks(int32_t* sorted, int32_t count, int64_t depth);
    void turnBack();

    uint8_t* block_;
    int32_t n_;
    int32_t period_;
    int32_t first_;
    std::unique_ptr<int32_t[]> rank_;
    // Work space of the sorts, reused from run to run.
    mutable std::vector<int32_t> bucketStart_;
    mutable std::vector<std::pair<uint64_t, int32_t>> keyed_;
};

} // namespace grell
