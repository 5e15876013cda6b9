#pragma once
// Records the skip lines the searchers hand to the program's writer.

#include "search/search_counters.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vornax_test {

class SkipLineRecorder {
public:
    SkipLineRecorder()
    {
        lines().clear();
        vornax::setSkipLineWriter(&record);
    }
    ~SkipLineRecorder() { vornax::setSkipLineWriter(nullptr); }
    // (percent, skips) of every line since construction or the last take().
    std::vector<std::pair<int64_t, uint32_t>> take()
    {
        auto out = lines();
        lines().clear();
        return out;
    }

private:
    static std::vector<std::pair<int64_t, uint32_t>>& lines()
    {
        static std::vector<std::pair<int64_t, uint32_t>> recorded;
        return recorded;
    }
    static void record(int64_t percent, uint32_t skips) { lines().emplace_back(percent, skips); }
};

} // namespace vornax_test
