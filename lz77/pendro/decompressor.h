#pragma once
// pendro's decompressor: turns the token stream back into the data through a
// 16 MiB ring of the most recent output. The format has no length and no
// checksum, so most damage decodes to other bytes; the one thing a stream
// can show to be wrong is a match that reaches back before the first byte
// of the output, and decoding stops there. Every ring index is masked, so
// a damaged stream cannot leave the ring.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pendro {

constexpr size_t kRingSize = size_t{1} << 24;

// Most input one decode() call may be given, so that its output (at most
// 64 bytes per 3 input bytes) never overtakes the ring before it is written.
constexpr size_t kMaxDecodeInput = size_t{1} << 18;

class Decompressor {
public:
    // False when the ring cannot be had.
    bool allocate();

    // Starts a new stream: the ring back to zeros, nothing produced. Costs
    // only what the last stream wrote.
    void reset();

    // Decodes the whole tokens at the start of in[0..n) (n at most
    // kMaxDecodeInput plus one token) and returns how many bytes they took;
    // an incomplete token at the end is left for the next call. A match
    // that reaches before the start is not decoded: it and everything after
    // it are left, and reaches_before_start() becomes true.
    size_t decode(const uint8_t* in, size_t n);

    // A match of the stream reached back before the first byte of the
    // output: the stream is damaged.
    bool reaches_before_start() const { return reaches_before_start_; }

    // Bytes produced so far; the newest are in the ring, ending at
    // produced() modulo the ring size.
    uint64_t produced() const { return count_; }

    // Copies bytes from..produced() of the output (the caller keeps track of
    // what it has taken) through `sink(data, size)`; returns false as soon as
    // the sink does.
    template <class Sink>
    bool drain(uint64_t from, Sink&& sink) const
    {
        while (from < count_) {
            const size_t at = static_cast<size_t>(from & (kRingSize - 1));
            size_t size = static_cast<size_t>(count_ - from);
            if (size > kRingSize - at)
                size = kRingSize - at;
            if (!sink(ring_.get() + at, size))
                return false;
            from += size;
        }
        return true;
    }

private:
    struct FreeDeleter {
        void operator()(void* p) const;
    };
    void copy_match(uint32_t length, uint32_t distance);
    void copy_literals(const uint8_t* in, uint32_t length);

    std::unique_ptr<uint8_t[], FreeDeleter> ring_;
    uint64_t count_ = 0;
    bool reaches_before_start_ = false;
};

} // namespace pendro
