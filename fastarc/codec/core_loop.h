#pragma once
// The encoder's walk over the input, shared by every level. Matches may
// start only up to position last - 10 and end at least 4 bytes before the
// end; from there on every position is a literal.
//
// A Search supplies:
//   size_t code_position(GroupWriter& writer, size_t p, size_t limit)
//       codes one token at p (a literal, or a match of at most limit bytes)
//       and returns the number of input bytes it covers;
//   void enter_tail(const uint8_t* source, size_t p)
//       for positions of the tail with at least 4 bytes left.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fastarc/codec/group_writer.h"

namespace falvex::detail {

inline constexpr size_t kLongestMatch = 255;

// From p to last every position is a literal; those with at least 4 bytes
// left are entered. Closes the body and gives its length.
template <class Search>
size_t code_tail(GroupWriter& writer, Search& search, const uint8_t* source, size_t p, size_t last) {
    for (; p <= last; ++p) {
        writer.begin_tail_token();
        if (p + 3 <= last) search.enter_tail(source, p);
        writer.literal(source[p]);
    }
    return writer.finish();
}

template <class Search>
size_t run_core(Search& search, const uint8_t* source, uint8_t* body, uint32_t size) {
    GroupWriter writer(body, size);
    const size_t last = size - 1;
    size_t p = 0;
    if (size >= 11) {
        const size_t main_last = last - 10;
        while (p <= main_last) {
            if (!writer.begin_main_token(p)) return 0;
            p += search.code_position(writer, p, std::min(kLongestMatch, last - p - 3));
        }
    }
    return code_tail(writer, search, source, p, last);
}

} // namespace falvex::detail
