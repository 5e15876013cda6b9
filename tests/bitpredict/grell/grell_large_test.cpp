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
