#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

TEST(RovanceTMode, StopsAtTheNineMillionthTour)
{
    suite::RunOptions o;
    o.args = {"a8", "t"};
    o.timeoutMs = 1100 * 1000;
    const suite::RunResult r = suite::runProgram("Rovance", o);
    EXPECT_EQ(r.exitCode, 1);
    const std::string progress = "|00,000,000,003,578,340,111 |00,000,000,004,464,360,629 |";
    EXPECT_NE(r.out.find(progress), std::string::npos);
    const std::string tour =
        "\nA8C7E8G7H5G3H1F2H3G1E2C1A2B4A6B8D7F8H7G5F7H8G6H4G2E1C2A1B3A5B7D8E6F4D5F6G4H6G8E7F5D6E4D2B1"
        "C3B5A3C4E5C6A7C8B6A4C5D3B2D1E3F1H2F3D4";
    ASSERT_GE(r.out.size(), tour.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tour.size()), tour);
}

// The T mode's end leaves the process at once: a tour list that could not
// be written still makes it fail with the code of lost output.
TEST(RovanceTMode, LostOutputAtTheLastTourExitsTwo)
{
    suite::TempDir dir;
    const suite::RunResult r = suite::runRedirected("Rovance", dir, {"a8", "t"}, ">/dev/full", 1100 * 1000);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "standard output: No space left on device\n");
}
