#include <gtest/gtest.h>

#include "tests/support/run_program.h"

// The sort's worst case: one repeated byte over a whole large block.
TEST(GrellLarge, SixteenMegabytesOfZerosBothModes)
{
    suite::TempDir dir;
    const std::string data(16 << 20, '\0');
    suite::writeFile(dir.file("in"), data);
    for (const char* word : {"cqm16", "cfqm16"}) {
        suite::RunOptions o;
        o.workDir = dir.path();
        o.args = {word, "in", "coded"};
        ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0) << word;
        o.args = {word[1] == 'f' ? "dfq" : "dq", "coded", "out"};
        ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0) << word;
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
    suite::RunOptions o;
    o.workDir = dir.path();
    o.args = {"cqm8", "in", "slow"};
    ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0);
    o.args = {"cfqm8", "in", "fast"};
    ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0);
    ASSERT_TRUE(suite::readFile(dir.file("slow")) == suite::readFile(dir.file("fast")));
    o.args = {"dq", "slow", "out"};
    ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0);
    ASSERT_TRUE(suite::readFile(dir.file("out")) == data);
}

// Blocks above 16 MiB take the fast inverse's wide path.
TEST(GrellLarge, BlockAboveSixteenMegabytesFastMode)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText((17 << 20) + 3, 31);
    suite::writeFile(dir.file("in"), data);
    suite::RunOptions o;
    o.workDir = dir.path();
    o.args = {"cfqm18", "in", "coded"};
    ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0);
    o.args = {"dfq", "coded", "out"};
    ASSERT_EQ(suite::runProgram("grell", o).exitCode, 0);
    ASSERT_TRUE(suite::readFile(dir.file("out")) == data);
}
