#pragma once
// The reference every searcher is held against: every alignment compared
// in full. Slow and obviously right.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vornax_test {

inline int64_t naiveCount(std::string_view text, std::string_view pattern)
{
    if (pattern.empty() || pattern.size() > text.size())
        return 0;
    int64_t count = 0;
    for (size_t k = 0; k + pattern.size() <= text.size(); ++k)
        if (std::memcmp(text.data() + k, pattern.data(), pattern.size()) == 0)
            ++count;
    return count;
}

// Offset of the leftmost occurrence, or -1.
inline int64_t naiveFirst(std::string_view text, std::string_view pattern)
{
    if (pattern.empty() || pattern.size() > text.size())
        return -1;
    for (size_t k = 0; k + pattern.size() <= text.size(); ++k)
        if (std::memcmp(text.data() + k, pattern.data(), pattern.size()) == 0)
            return int64_t(k);
    return -1;
}

} // namespace vornax_test
