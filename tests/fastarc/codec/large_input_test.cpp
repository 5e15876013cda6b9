// A 64 MiB input at every level: positions far beyond 16 bits and the
// long header's 32-bit fields.

#include <gtest/gtest.h>

#include "tests/fastarc/codec/codec_fixtures.h"
#include "tests/support/run_program.h"

using namespace fvxtest;

namespace {

// Round-trips one 64 MiB input, built from repeated text and noise, through all three levels, and
// checks that the long header's two size fields agree with the real sizes before the chunk is
// decompressed.
TEST(FalvexLargeInput, SixtyFourMebibytesRoundTripAtEveryLevel) {
    const size_t size = 64u << 20;
    Bytes input;
    input.reserve(size);
    Bytes text = bytesOf(suite::pseudoText(8u << 20, 16));
    Bytes noise = bytesOf(suite::pseudoRandomBytes(1u << 20, 17));
    while (input.size() < size) {
        input.insert(input.end(), text.begin(), text.end());
        input.insert(input.end(), noise.begin(), noise.end());
    }
    // Each pass adds 9 MiB, so seven passes give 63 and the eighth overshoots to 72; this cuts the
    // input back to 64.
    input.resize(size);
    for (int level = 1; level <= 3; ++level) {
        Bytes chunk = compress(level, input);
        ASSERT_TRUE(chunk[0] & falvex::FVX_FLAG_LONG_HEADER);
        EXPECT_EQ(falvex::fvx_stored_uncompressed_size(chunk.data()), size);
        EXPECT_EQ(falvex::fvx_stored_chunk_size(chunk.data()), chunk.size());
        Restored r = decompress(level, chunk, size);
        ASSERT_EQ(r.size, size) << level;
        ASSERT_TRUE(r.bytes == input) << level;
    }
}

} // namespace
