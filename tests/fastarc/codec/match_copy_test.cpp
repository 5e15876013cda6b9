// The decoder's overlapping match copy against a plain forward byte copy.

#include <gtest/gtest.h>

#include <vector>

#include "fastarc/codec/match_copy.h"

namespace {

TEST(FalvexMatchCopy, EveryDistanceFrom1To32GivesTheByteByByteResult) {
    using falvex::detail::copy_match;
    using falvex::detail::kMatchCopyOvershoot;
    // room: bytes the copy may write from the match's start on (0: the
    // form that assumes only the fixed overshoot).
    for (size_t distance = 1; distance <= 32; ++distance)
        for (size_t length = 0; length <= 80; ++length)
            for (size_t extra : {size_t{0}, kMatchCopyOvershoot, size_t{8}, size_t{16}, size_t{32}}) {
                // Distinct history before the match, guard bytes after it.
                std::vector<uint8_t> expected(64 + length + 32);
                for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 37 + 11);
                std::vector<uint8_t> actual = expected;
                for (size_t i = 0; i < length; ++i) expected[64 + i] = expected[64 + i - distance];
                if (extra == 0) copy_match(actual.data() + 64, distance, length);
                else copy_match(actual.data() + 64, distance, length, length + extra);
                const size_t allowed = extra == 0 ? kMatchCopyOvershoot : extra;
                for (size_t i = 0; i < 64 + length; ++i)
                    ASSERT_EQ(actual[i], expected[i]) << "distance " << distance << " length " << length << " at " << i;
                for (size_t i = 64 + length + allowed; i < actual.size(); ++i)
                    ASSERT_EQ(actual[i], expected[i]) << "distance " << distance << " length " << length
                                                      << " room " << extra << ": wrote beyond it at " << i;
            }
}

} // namespace
