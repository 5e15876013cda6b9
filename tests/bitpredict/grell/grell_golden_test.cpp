// The exact files grell writes, pinned by their digests: a speed change to
// the sort, the model or the coder that moves one byte fails here. The fast
// and the slow sort must give the same file. Each file is also restored and
// compared with its input.

#include "tests/support/golden_file_check.h"
#include "tests/support/golden_inputs.h"

#include <gtest/gtest.h>

TEST(GrellGolden, FilesKeepTheirBytes)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("text"), suite::goldenText(300000, 41));
    suite::writeFile(dir.file("binary"), suite::goldenBinary(300000, 42));
    const struct {
        const char* command;
        const char* input;
        const char* sha256;
    } cases[] = {
        {"cq", "text", "4d4802208bc8419650f9e41634dcec5559b17be91ed1f71cf5c052bcec29f6cc"},
        {"cfq", "text", "4d4802208bc8419650f9e41634dcec5559b17be91ed1f71cf5c052bcec29f6cc"},
        {"cqk64", "text", "6a88dc63645520e71376f065ed18cd4020f1ac69088f9493abbdbedfc29b6afe"},
        {"cq", "binary", "fd5ef789d8b3a56bc2658a8553548625fc151b5562fbfb9c23360c17eb6b216b"},
        {"cfq", "binary", "fd5ef789d8b3a56bc2658a8553548625fc151b5562fbfb9c23360c17eb6b216b"},
        {"cfqk64", "binary", "670ade7f0de36adf0cfab6118e954faf9a7757184d1b40aff0dd14f23d4ffd18"},
    };
    for (const auto& c : cases)
        suite::expectGoldenFile("grell", dir, c.command, c.input, c.sha256, "dq");
}
