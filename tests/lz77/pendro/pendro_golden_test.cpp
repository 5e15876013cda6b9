// The exact streams pendro writes, pinned by their digests: a speed change
// to the match finder or the token writer that moves one byte fails here.
// Each stream is also restored and compared with its input.

#include "tests/support/golden_file_check.h"
#include "tests/support/golden_inputs.h"

#include <gtest/gtest.h>

TEST(PendroGolden, StreamsKeepTheirBytes)
{
    suite::TempDir dir;
    const struct {
        const char* input;
        std::string data;
        const char* sha256;
    } cases[] = {
        {"text", suite::goldenText(1048576, 21), "84992f7d3cb7cab8d401d50aa7d9796b4560bc97c12b54093f388b8751236923"},
        {"binary", suite::goldenBinary(1048576, 22), "49a8ae124858b8f24909743140831544ecfbddcb0eaac9d3ccb36a693ca3f98b"},
        {"small", suite::goldenText(3000, 23), "112a0442e8229678e98b6a53729945f5a53523ece4ac66ba6d064b3074248445"},
        {"noise", suite::goldenNoise(100000, 24), "5bf718ae401e7dcc3eb5e041a232e317392f5aefb3cea5b08b4b75f25152aa80"},
    };
    for (const auto& c : cases) {
        suite::writeFile(dir.file(c.input), c.data);
        suite::expectGoldenFile("pendro", dir, "c", c.input, c.sha256, "d");
    }
}
