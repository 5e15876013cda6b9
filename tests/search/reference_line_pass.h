#pragma once
// The line-by-line test's counts from the naive reference: per line, the
// leftmost occurrence within the line.

#include "search/driver/line_pass.h"
#include "tests/search/naive_search.h"

#include <string>

namespace vornax_test {

inline vornax::LinePassCounts referenceLinePass(const std::string& text, const std::string& pattern)
{
    vornax::LinePassCounts counts;
    const int64_t last = int64_t(text.size()) - 1;
    int64_t start = 0;
    do {
        int64_t end = start;
        while (end < last && text[size_t(end)] != '\n')
            ++end;
        const std::string_view line(text.data() + start, size_t(end - start));
        const int64_t at = naiveFirst(line, pattern);
        counts.walked += uint32_t(at >= 0 ? at : int64_t(line.size()));
        counts.hits += at >= 0;
        ++counts.lines;
        start = end + 1;
    } while (start < last);
    return counts;
}

} // namespace vornax_test
