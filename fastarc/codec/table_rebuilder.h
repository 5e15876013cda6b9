#pragma once
// For the levels whose matches name a table entry instead of a distance:
// the decoder enters positions into its own table the way the encoder did.
// It lags the encoder by two positions before a match (those go in only
// after the match is decoded), which is why the encoder never names an entry
// holding one of the last 2 positions.
//
// A position's hash depends on its first 3 bytes only. Where those bytes are
// also in the chunk (a literal run) or behind the match (its start), they are
// read there rather than from the output just written: a load that straddles
// fresh stores waits for them to reach the cache, and a table entry waits for
// its load.
//
// Level supplies void enter(uint32_t word, size_t position), word holding the
// bytes at position from its low byte up, and kMixPendingBytes: whether the
// positions up to a match's start are hashed from the chunk and the match's
// source (measured faster at level 1) or read back from the output
// (measured faster at level 2).

#include <cstddef>
#include <cstdint>

#include "fastarc/codec/byte_access.h"

namespace falvex::detail {

template <class Level>
class TableRebuilder {
public:
    // The match's start goes in, the positions inside it stay out, as in
    // the encoder. Its first bytes are those 3 or more back at source; the
    // two positions before it (not entered until now) mix them with the
    // last literals, still at hand in the chunk.
    void after_match(const uint8_t* output, size_t start, size_t length, const uint8_t* source) {
        Level& level = *static_cast<Level*>(this);
        if constexpr (!Level::kMixPendingBytes) {
            enter_from_output(output, start);
            next_ = start + length;
            return;
        }
        const uint32_t head = load32(source);
        const size_t in_run = run_ < 2 ? run_ : 2; // of the pending positions
        if (next_ + in_run < start) enter_from_output(output, start - in_run - 1);
        if (next_ + 2 == start) {
            const uint32_t last_two = load16(run_end_ - 2);
            level.enter(last_two | head << 16, start - 2);
            level.enter(last_two >> 8 | head << 8, start - 1);
        } else if (next_ + 1 == start) {
            level.enter(run_end_[-1] | head << 8, start - 1);
        }
        level.enter(head, start);
        next_ = start + length;
        run_ = 0;
    }

    // Up to out - 3: hashing reads one byte past the output so far, whose
    // value does not reach the hash. The run bytes before out came from the
    // chunk just before run_end, which has one more byte after them when
    // run is not 0.
    void after_literals(const uint8_t* output, size_t out, const uint8_t* run_end, size_t run) {
        run_end_ = run_end;
        run_ = run;
        if (out < 3) return;
        const size_t last = out - 3;
        const size_t run_start = out - run;
        if (next_ < run_start) enter_from_output(output, last < run_start ? last : run_start - 1);
        for (; next_ <= last; ++next_) static_cast<Level*>(this)->enter(load32(run_end - (out - next_)), next_);
    }

private:
    void enter_from_output(const uint8_t* output, size_t last) {
        for (; next_ <= last; ++next_) static_cast<Level*>(this)->enter(load32(output + next_), next_);
    }

    size_t next_ = 0; // first position not yet entered
    // The latest literal run, if nothing else came since: its end in the
    // chunk and its length.
    const uint8_t* run_end_ = nullptr;
    size_t run_ = 0;
};

} // namespace falvex::detail
