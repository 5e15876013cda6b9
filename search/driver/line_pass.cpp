#include "search/driver/line_pass.h"

namespace vornax {

LinePassCounts linePass(const Byte* text, int32_t length, const Byte* pattern, uint32_t m,
                        FirstHitSearcher search)
{
    LinePassCounts counts;
    const int64_t last = int64_t(length) - 1;
    int64_t start = 0;
    do {
        int64_t end = start;
        while (end < last && text[end] != 10)
            ++end;
        // With no bytes left (an empty text) the line is empty rather than
        // of negative length.
        const uint32_t lineLength = uint32_t(end - start);
        const Byte* found = search(text + start, pattern, lineLength, m);
        if (found) {
            ++counts.hits;
            counts.walked += uint32_t(found - (text + start));
        } else {
            counts.walked += lineLength;
        }
        ++counts.lines;
        start = end + 1;
    } while (start < last);
    return counts;
}

} // namespace vornax
