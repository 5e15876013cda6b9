#include <gtest/gtest.h>

#include "platform/physical_memory.h"
#include "tests/support/run_program.h"

// Option 9 takes 1.5 GiB of model memory; machines without it skip.
TEST(MirelLarge, OptionNineRoundTrips)
{
    if (platform::physicalMemoryBytes() < (uint64_t(5) << 29))
        GTEST_SKIP() << "option 9 needs 1.5 GiB of memory; this machine has less";
    suite::TempDir dir;
    std::string binary = suite::readFile(suite::programPath("mirel1"));
    binary.resize(std::min<size_t>(binary.size(), 100000));
    const std::string samples[] = {"", "x", suite::pseudoRandomBytes(100000, 21), suite::pseudoText(300000, 22), binary};
    for (const std::string& data : samples) {
        suite::writeFile(dir.file("in"), data);
        suite::RunOptions o;
        o.workDir = dir.path();
        o.args = {"9", "in", "coded"};
        suite::RunResult c = suite::runProgram("mirel1", o);
        ASSERT_EQ(c.exitCode, 0) << c.out;
        EXPECT_NE(c.out.find(" MB memory."), std::string::npos);
        EXPECT_NE(c.out.find("using 1539 MB memory.\n"), std::string::npos) << c.out;
        o.args = {"d", "coded", "out"};
        ASSERT_EQ(suite::runProgram("mirel1", o).exitCode, 0);
        ASSERT_TRUE(suite::readFile(dir.file("out")) == data) << data.size();
    }
}
