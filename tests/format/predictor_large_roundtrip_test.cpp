// A text of a few megabytes through every level header, long enough for the
// tables to fill and the match model to wrap its index.

#include <gtest/gtest.h>

#include "tests/format/predictor_fixture.h"
#include "tests/support/run_program.h"

using namespace predictortest;

namespace {

TEST(PredictorLargeRoundTrip, AFewMegabytesOfTextUnderEachLevel)
{
    const std::string data = suite::pseudoText(3 << 20, 21) + suite::pseudoRandomBytes(1 << 18, 22);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const std::string archive = compressBlock(levelHeader(level), data);
        EXPECT_LT(archive.size(), data.size() / 2);
        EXPECT_EQ(decompressAll(archive), data);
    }
}

} // namespace
