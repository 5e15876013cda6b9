#pragma once
// The pool a text must get, made the plain way: its distinct 7-byte
// substrings, sorted as unsigned bytes, one after the other.
#include <set>
#include <string>

namespace parvell_test {

inline std::string expected_pool(const std::string& text)
{
    std::set<std::string> grams;
    for (size_t i = 0; i + 7 <= text.size(); ++i)
        grams.insert(text.substr(i, 7));
    std::string pool;
    for (const std::string& g : grams)
        pool += g;
    return pool;
}

} // namespace parvell_test
