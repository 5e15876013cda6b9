/*
 * Runs mirel1 on files in a temporary directory: one test codes and restores samples at option 9,
 * the other damages the ends of coded files at options 0 to 9. Both write "in" and code it to
 * "coded", then either restore it or hand damaged variants to a shared check that adds to one
 * tally.
 */
#include <gtest/gtest.h>

#include "platform/physical_memory.h"
#include "tests/bitpredict/mirel/end_damage.h"
#include "tests/support/run_program.h"

// Option 9 takes 1.5 GiB of model memory; machines without it skip.
TEST(MirelLarge, OptionNineRoundTrips)
{
    // 5 << 29 is 2.5 GiB, which leaves 1 GiB beyond the model's own memory; the 64-bit operand
    // keeps the shift from overflowing an int.
    if (platform::physicalMemoryBytes() < (uint64_t(5) << 29))
        GTEST_SKIP() << "option 9 needs 1.5 GiB of memory; this machine has less";
    suite::TempDir dir;
    std::string binary = suite::readFile(suite::programPath("mirel1"));
    // Taking the minimum cuts a longer program to 100000 bytes and never pads a shorter one with
    // zeros.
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

// The end damages of the quick tests at every option, on a tiny and a
// large file: the option changes the model, so it changes which cut files
// happen to be whole files of other data.
TEST(MirelLarge, EndDamageAtEveryOption)
{
    suite::TempDir dir;
    mirel_test::EndDamageTally tally;
    for (const std::string& data : {suite::pseudoText(71, 26), suite::pseudoText(100000, 27)}) {
        suite::writeFile(dir.file("in"), data);
        for (char option = '0'; option <= '9'; ++option) {
            // Only option 9 drops out on a small machine; the other nine still run.
            if (option == '9' && platform::physicalMemoryBytes() < (uint64_t(5) << 29)) continue;
            suite::RunOptions o;
            o.workDir = dir.path();
            o.stdinFromDevNull = true;
            o.args = {std::string(1, option), "in", "coded"};
            ASSERT_EQ(suite::runProgram("mirel1", o).exitCode, 0);
            for (const mirel_test::EndDamage& damage : mirel_test::endDamages(suite::readFile(dir.file("coded")))) {
                SCOPED_TRACE(std::to_string(data.size()) + " bytes at option " + option);
                mirel_test::expectRefusedOrAnotherWholeFile(dir, damage, tally);
            }
        }
    }
    std::cout << tally.refused << " refused, " << tally.wholeFilesOfOtherData << " whole files of other data\n";
    // Refusals are required over both inputs together; the other count depends on the model and is
    // just printed.
    EXPECT_GT(tally.refused, 0);
}
