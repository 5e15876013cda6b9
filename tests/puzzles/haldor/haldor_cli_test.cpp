/*
 * Runs the haldor program as a child process and checks its exit code and captured text, compared
 * whole, by its tail or line by line. Usage, a refused width and a counted board all end with code
 * 0, so the text is what tells them apart. Only a report that cannot be delivered has to make the
 * run fail.
 */
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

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
        // sizeof counts the closing null, hence the - 1. The check is fatal because on shorter
        // output the subtraction below would wrap and substr would throw.
        ASSERT_GE(r.out.size(), sizeof kUsageTail - 1);
        EXPECT_EQ(r.out.substr(r.out.size() - (sizeof kUsageTail - 1)), kUsageTail);
        EXPECT_EQ(r.err, "");
    }
}

TEST(HaldorProgram, RejectsWidthsOutsideTwoToEighteen)
{
    // 4294967298 is 2^32 + 2 and would pass as width 2 if it were cut to 32 bits.
    for (const char* arg : {"1", "19", "x", "0", "-3", "99999999999", "4294967298"}) {
        const suite::RunResult r = haldor({arg});
        EXPECT_EQ(r.exitCode, 0) << arg;
        EXPECT_EQ(r.out, "Width of board must be between 2 and 18, inclusive.\n") << arg;
    }
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b". Without a final newline find returns npos, and the oversized count makes substr take
// the rest.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        result.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// "Thu Dec 31 10:46:05 2026", ctime's fixed 24-character form.
bool isCtimeText(const std::string& text)
{
    const std::string shape = "AAA AAA 99 99:99:99 9999";
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Index 8 is the tens digit of the day, which ctime pads with a space for days 1 to 9.
        const bool ok = shape[i] == 'A' ? std::isalpha(c) : shape[i] == '9' ? (std::isdigit(c) || (i == 8 && c == ' ')) : c == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

TEST(HaldorProgram, ReportsACountedBoard)
{
    const suite::RunResult r = haldor({"8"});
    EXPECT_EQ(r.exitCode, 0);
    // Two banner lines of free wording, then the fixed report. A run may
    // cross a second boundary, so 0 or 1 second.
    const std::vector<std::string> out = lines(r.out);
    // Fatal, since the lines below index up to out[7].
    ASSERT_EQ(out.size(), 8u) << r.out;
    EXPECT_EQ(out[2].substr(0, 8), "Start:\t ");
    EXPECT_TRUE(isCtimeText(out[2].substr(8))) << out[2];
    EXPECT_EQ(out[3].substr(0, 6), "End:\t ");
    EXPECT_TRUE(isCtimeText(out[3].substr(6))) << out[3];
    EXPECT_TRUE(out[4] == "Calculations took 0 seconds." || out[4] == "Calculations took 1 second.") << out[4];
    EXPECT_EQ(out[5], "For board size 8, 92 solutions found.");
    EXPECT_EQ(out[6], "");
    EXPECT_EQ(out[7], "Total backtracks: 1964");
    EXPECT_EQ(r.out.back(), '\n');
}

TEST(HaldorProgram, ReadsLeadingDigitsAndReportsNoSolutions)
{
    for (const char* arg : {"2x", "3"}) {
        const suite::RunResult r = haldor({arg});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("No solutions found.\n\nTotal backtracks: "), std::string::npos) << r.out;
    }
    const suite::RunResult r = haldor({"2x"});
    // Width 2 places one queen in the halved first row, finds no free column in the second and
    // steps back: 2 steps.
    EXPECT_NE(r.out.find("\nTotal backtracks: 2\n"), std::string::npos) << r.out;
}

// The report is the run's result: a run that cannot deliver it fails,
// also where every other end is 0.
TEST(HaldorProgram, LostReportFails)
{
    suite::TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"8"}, {"19"}, {}}) {
        SCOPED_TRACE(args.empty() ? "usage" : args[0]);
        suite::expectLostReportFails("haldor", dir, args);
    }
}

} // namespace
