// The decoder's overlapping match copy against a plain forward byte copy.

#include <gtest/gtest.h>

#include "fastarc/codec/match_copy.h"

namespace {

TEST(FalvexMatchCopy, EveryDistanceFrom1To32GivesTheByteByByteResult) {
    using falvex::detail::copy_match;
    using falvex::detail::kMatchCopyOvershoot;
    for (size_t distance = 1; distance <= 32; ++distance)
        for (size_t length = 0; length <= 80; ++length) {
            // Before: distinct history; after the copy: guard bytes that only
            // the permitted overshoot may touch.
            std::vector<uint8_t> expected(64 + length + 16);
            for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 37 + 11);
            std::vector<uint8_t> actual = expected;
            for (size_t i = 0; i < length; ++i) expected[64 + i] = expected[64 + i - distance];
            copy_match(actual.data() + 64, distance, length);
            for (size_t i = 0; i < 64 + length; ++i)
                ASSERT_EQ(actual[i], expected[i]) << "distance " << distance << " length " << length << " at " << i;
            for (size_t i = 64 + length + kMatchCopyOvershoot; i < actual.size(); ++i)
                ASSERT_EQ(actual[i], expected[i]) << "distance " << distance << " length " << length
                                                  << " wrote past the overshoot at " << i;
        }
}

} // namespace
