#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

suite::RunResult haldor(std::vector<std::string> args)
{
    suite::RunOptions o;
    o.args = std::move(args);
    return suite::runProgram("haldor", o);
}

const char kUsageTail[] =
    "This program calculates the total number of solutions to the N Queens problem.\n"
    "Usage: haldor <width of board>\n";

TEST(HaldorProgram, UsageForAnyOtherArgumentCount)
{
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"8", "9"}}) {
        const suite::RunResult r = haldor(args);
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_GE(r.out.size(), sizeof kUsageTail - 1);
        EXPECT_EQ(r.out.substr(r.out.size() - (sizeof kUsageTail - 1)), kUsageTail);
        EXPECT_EQ(r.err, "");
    }
}

TEST(HaldorProgram, RejectsWidthsOutsideTwoToEighteen)
{
    for (const char* arg : {"1", "19", "x", "0", "-3", "99999999999", "4294967298"}) {
        const suite::RunResult r = haldor({arg});
        EXPECT_EQ(r.exitCode, 0) << arg;
        EXPECT_EQ(r.out, "Width of board must be between 2 and 18, inclusive.\n") << arg;
    }
}

TEST(HaldorProgram, ReportsACountedBoard)
{
    const suite::RunResult r = haldor({"8"});
    EXPECT_EQ(r.exitCode, 0);
    // Banner wording is free; the report lines are fixed. A run may cross a
    // second boundary, so 0 or 1 second.
    const std::regex report(
        "(.*\n){2}Start:\t [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
        "End:\t [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
        "Calculations took (0 seconds|1 second)\\.\n"
        "For board size 8, 92 solutions found\\.\n"
        "\nTotal backtracks: 1964\n");
    EXPECT_TRUE(std::regex_match(r.out, report)) << r.out;
}

TEST(HaldorProgram, ReadsLeadingDigitsAndReportsNoSolutions)
{
    for (const char* arg : {"2x", "3"}) {
        const suite::RunResult r = haldor({arg});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("No solutions found.\n\nTotal backtracks: "), std::string::npos) << r.out;
    }
    const suite::RunResult r = haldor({"2x"});
    EXPECT_NE(r.out.find("\nTotal backtracks: 2\n"), std::string::npos) << r.out;
}

} // namespace
