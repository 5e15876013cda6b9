#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

int runGrell(const suite::TempDir& dir, std::vector<std::string> args)
{
    suite::RunOptions o;
    o.workDir = dir.path();
    o.args = std::move(args);
    return suite::runProgram("grell", o).exitCode;
}

} // namespace

// The sort's worst case: one repeated byte over a whole large block.
TEST(GrellLarge, SixteenMegabytesOfZerosBothModes)
{
    suite::TempDir dir;
    const std::string data(16 << 20, '\0');
    suite::writeFile(dir.file("in"), data);
    for (const char* word : {"cqm16", "cfqm16"}) {
        ASSERT_EQ(runGrell(dir, {word, "in", "coded"}), 0) << word;
        ASSERT_EQ(runGrell(dir, {word[1] == 'f' ? "dfq" : "dq", "coded", "out"}), 0) << word;
        ASSERT_TRUE(suite::readFile(dir.file("out")) == data) << word;
    }
}

// Rotations that agree for megabytes without being equal: the slow mode's
// runs hold buckets too large to sort beside their keys, and its stream
// must still be the fast mode's.
TEST(GrellLarge, SparseBlockSlowStreamIsTheFastStream)
{
    suite::TempDir dir;
    std::string data(8 << 20, '\0');
    for (size_t at = 777; at < data.size(); at += 1 << 20) data[at] = char(1 + (at >> 20));
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(runGrell(dir, {"cqm8", "in", "slow"}), 0);
    ASSERT_EQ(runGrell(dir, {"cfqm8", "in", "fast"}), 0);
    ASSERT_TRUE(suite::readFile(dir.file("slow")) == suite::readFile(dir.file("fast")));
    ASSERT_EQ(runGrell(dir, {"dq", "slow", "out"}), 0);
    ASSERT_TRUE(suite::readFile(dir.file("out")) == data);
}

// Blocks above 16 MiB take the fast inverse's wide path.
TEST(GrellLarge, BlockAboveSixteenMegabytesFastMode)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText((17 << 20) + 3, 31);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(runGrell(dir, {"cfqm18", "in", "coded"}), 0);
    ASSERT_EQ(runGrell(dir, {"dfq", "coded", "out"}), 0);
    ASSERT_TRUE(suite::readFile(dir.file("out")) == data);
}
