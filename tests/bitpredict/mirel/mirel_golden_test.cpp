// The exact files mirel1 writes at two memory settings, pinned by their
// digests: a speed change to the model or the coder that moves one byte
// fails here. Each file is also restored and compared with its input.

#include "tests/support/golden_file_check.h"
#include "tests/support/golden_inputs.h"

#include <gtest/gtest.h>

TEST(MirelGolden, FilesKeepTheirBytes)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("text"), suite::goldenText(300000, 31));
    suite::writeFile(dir.file("binary"), suite::goldenBinary(300000, 32));
    const struct {
        const char* option;
        const char* input;
        const char* sha256;
    } cases[] = {
        {"0", "text", "0da2920ede72de76770bb0795a7637e73b7c24a985e54489be96c38f165e77fc"},
        {"0", "binary", "3d027ffee5a92561bbd0f7f93818fa8ee25c555d0b6bd1db092c8baf6ae25e8b"},
        {"3", "text", "3abf3b0e0b1254872ae66d92f5d2e5e796db9bbb8a096f19bcd2b0c62bae2c48"},
        {"3", "binary", "0aca19910456d2ee56396427cd516386c773e73f144a92e7ee4999efe29051db"},
    };
    for (const auto& c : cases)
        suite::expectGoldenFile("mirel1", dir, c.option, c.input, c.sha256, "d");
}
