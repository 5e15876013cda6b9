// The exact archives tarvik writes at each level, pinned by their digests:
// a speed change to the codec or the pipeline that moves one byte fails
// here. The format records names and bytes only (no times, no attributes),
// so a fixed tree with fixed names gives the same archive on every run.

#include "tests/fastarc/tarvik_support.h"
#include "tests/support/golden_inputs.h"
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tarvik_test;

namespace {

// Several 64 KiB chunks of text and of binary data, a stored chunk of
// noise, a short last chunk, an empty file and nested folders.
void makeGoldenTree(const std::string& root)
{
    makeFile(root + "/text.txt", suite::goldenText(300000, 11));
    makeFile(root + "/table.bin", suite::goldenBinary(200000, 12));
    makeFile(root + "/noise.bin", suite::goldenNoise(70000, 13));
    makeFile(root + "/empty", "");
    makeFile(root + "/sub/deeper/notes.txt", suite::goldenText(5000, 14));
    makeFile(root + "/sub/small.bin", suite::goldenBinary(3000, 15));
}

} // namespace

TEST(TarvikGolden, ArchivesOfEveryLevelKeepTheirBytes)
{
    suite::TempDir dir;
    makeGoldenTree(dir.file("src"));
    const struct {
        const char* flags;
        const char* sha256;
    } cases[] = {
        {"-rK64L1", "28b495e45219576ad69c8b2b25f78e89b1e5c820dfcf16d938b9c1bc9ee87757"},
        {"-rK64L2", "7ab41e1eb64760e21f0c40be09dd2875bff80aa5e7fe7ccc0bed1754a5957424"},
        {"-rK64L3", "85946a096044a1fb507a3b6f42fa770e7a5ba499adc0cc65e7226824ab9a06e0"},
        {"-rK64L3T1", "85946a096044a1fb507a3b6f42fa770e7a5ba499adc0cc65e7226824ab9a06e0"},
        {"-rL3", "3d2d89807505ce920638dc398e23efb042dbe88c0b6a61f620b072583b768aea"},  // the default chunk size: one chunk per file
    };
    for (const auto& c : cases) {
        const suite::RunResult r = tarvik(dir.file("src"), {c.flags, "*", "../a.tq"});
        ASSERT_EQ(r.exitCode, 0) << c.flags << r.err;
        EXPECT_EQ(suite::sha256Hex(suite::readFile(dir.file("a.tq"))), c.sha256) << c.flags;
        std::remove(dir.file("a.tq").c_str());
    }
}
