#pragma once
// One pass of the line-by-line test over the whole text.

#include "search/searchers.h"

#include <cstdint>

namespace vornax {

struct LinePassCounts {
    uint32_t lines = 0;
    uint32_t hits = 0;   // lines holding a match
    uint32_t walked = 0; // bytes up to each line's first match, or the line
};

// Lines end at a byte 10, which is not part of them; the last one at the
// text's last byte. The loop runs at least once, also for an empty text.
LinePassCounts linePass(const Byte* text, int32_t length, const Byte* pattern, uint32_t m,
                        FirstHitSearcher search);

} // namespace vornax
