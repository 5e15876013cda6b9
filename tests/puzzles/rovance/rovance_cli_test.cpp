/*
 * Runs the Rovance program as a separate process and compares its output and exit code with fixed
 * text. Runs that print the usage or refuse a square end by themselves, so their exit code can be
 * checked. A search is instead cut off through searchUntil once the awaited text is out, and those
 * tests require stoppedByTest before they look further.
 */
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kBanner[] =
    "Rovance.exe, revision 8.\n"
    "Purpose: Can a knight placed on a chess board and jump to all 63 remaining squares only landing on each "
    "square once? Let's find out.\n";
const char kCodeLine[] =
    "\nCode (00508-00270+1=665bytes long compiled with Microsoft V16 32bit /Ox) is being executed, "
    "recursive exhaustive depth-first searching ...\n";
const char kHeader[] = "|Sequences(only failures):  |Jumps i.e. knight's moves: |Elapsed seconds:\n";

// A tour is 64 squares of two characters, 128 in all; the attempts test relies on that length to
// tell a tour from a failure.
const char kH1Tour[] =
    "H1G3F1H2G4H6G8E7C8A7B5A3B1D2B3A1C2E1G2H4G6H8F7D8B7A5C6B8A6C7A8B6"
    "A4B2D1F2H3G1E2C1A2B4D5F6H7F8D7C5E6G5F3D4F5E3C4E5D3F4H5G7E8D6E4C3";
const char kA8Tour[] =
    "A8C7E8G7H5G3H1F2H3G1E2C1A2B4A6B8D7F8H7G5F7H8G6H4G2E1C2A1B3A5B7D8"
    "C6A7C8E7G8H6G4H2F1D2B1A3B5D6F5D4F3E5C4B2D3F4E6C5A4B6D5F6E4C3D1E3";

// The searches never end by design: stop once the first tour is out.
suite::RunResult searchUntil(const std::string& square, const std::string& mode, const std::string& until)
{
    suite::RunOptions o;
    o.args = {square, mode};
    // The predicate holds its own copy of the awaited text, so it does not depend on the caller's
    // string.
    o.stopWhen = [until](const std::string& out) { return out.find(until) != std::string::npos; };
    return suite::runProgram("Rovance", o);
}

TEST(RovanceProgram, UsageWithoutArguments)
{
    const suite::RunResult r = suite::runProgram("Rovance", {});
    EXPECT_EQ(r.exitCode, 0);
    const std::string expectedStart = std::string(kBanner) + "Usage: Rovance square [V|F|T]\n"
        "       square represents a board position, as A1(bottom-left), H8(top-right);\n";
    EXPECT_EQ(r.out.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(r.out.find("Note2: An amateurish program. Anyway, whatever!\n"), std::string::npos);
    EXPECT_NE(r.out.find("Note6: On T7500 2.2GHz and D:\\>Rovance_Microsoft_V16_32bit_Ox.exe a8 t:\n"),
              std::string::npos);
    const std::string tail = "Example: D:\\>Rovance b4 v\n";
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(RovanceProgram, BadSquaresExitThirteen)
{
    // Rows 0 and 9 lie just outside 1 to 8 and column i just past h; the others are too short,
    // empty or have no column letter.
    for (const char* square : {"a0", "a9", "i1", "a", "", "99", "-1"}) {
        suite::RunOptions o;
        o.args = {square};
        const suite::RunResult r = suite::runProgram("Rovance", o);
        EXPECT_EQ(r.exitCode, 13) << '"' << square << '"';
        EXPECT_EQ(r.out, std::string(kBanner) + "Rovance: Incorrect board position!\n") << square;
    }
}

TEST(RovanceProgram, FirstTourFromH1WithItsCounts)
{
    // Waiting for the header after the tour, not only for the tour, makes sure that all the text
    // compared below has arrived.
    const suite::RunResult r = searchUntil("h1", "v", std::string(kH1Tour) + "\n" + kHeader);
    ASSERT_TRUE(r.stoppedByTest) << r.out;
    const std::string start = std::string(kBanner) + kCodeLine + kHeader;
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    // Progress line of the first tour: failures, then calls of the search.
    const std::string rest = r.out.substr(start.size());
    const std::string progress = "|00,000,000,000,000,000,245 |00,000,000,000,000,000,497 |";
    ASSERT_EQ(rest.substr(0, progress.size()), progress) << rest;
    // The elapsed seconds vary from run to run, so the check jumps to the end of the progress
    // line; cr + 3 passes the space, the carriage return and the line feed.
    const size_t cr = rest.find(" \r\n");
    ASSERT_NE(cr, std::string::npos);
    const std::string tourLines = std::string(kH1Tour) + "\n" + kHeader;
    EXPECT_EQ(rest.substr(cr + 3, tourLines.size()), tourLines);
}

TEST(RovanceProgram, FirstTourFromA8WithItsCounts)
{
    // Square and mode are uppercase here and lowercase in the H1 test, so both spellings stay
    // accepted.
    const suite::RunResult r = searchUntil("A8", "V", std::string(kA8Tour) + "\n" + kHeader);
    ASSERT_TRUE(r.stoppedByTest) << r.out;
    EXPECT_NE(r.out.find("|00,000,000,000,000,003,810 |00,000,000,000,000,005,909 |"), std::string::npos);
}

TEST(RovanceProgram, AttemptsModeListsEveryFailureBeforeTheTour)
{
    const suite::RunResult r = searchUntil("h1", "f", kH1Tour);
    ASSERT_TRUE(r.stoppedByTest);
    const std::string start = std::string(kBanner) + kCodeLine;
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    // One line per counted failure (245 before the first tour), then the tour.
    std::string body = r.out.substr(start.size());
    // In this mode an empty line follows the code line, where the V mode prints its header.
    ASSERT_EQ(body[0], '\n');
    body = body.substr(1);
    size_t failures = 0, pos = 0;
    for (;;) {
        const size_t end = body.find('\n', pos);
        const std::string line = body.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Tested before the line feed is required, because the run may be stopped while the tour's
        // line is still unfinished.
        if (line.substr(0, 128) == kH1Tour)
            break;
        ASSERT_NE(end, std::string::npos) << "no tour line";
        EXPECT_EQ(line.substr(0, 2), "H1");
        // A failed path ends before its 64th square, so its line is shorter than a tour's 128
        // characters.
        EXPECT_LT(line.size(), 128u);
        ++failures;
        pos = end + 1;
    }
    EXPECT_EQ(failures, 245u);
}

// Output that could not all be written ends the run with 2, a code of its
// own beside 0, 1 (the T mode's last tour) and 13 (a bad square).
TEST(RovanceProgram, LostOutputExitsTwo)
{
    suite::TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"a9"}}) {
        SCOPED_TRACE(args.empty() ? "usage" : args[0]);
        suite::expectLostReportFails("Rovance", dir, args, 2);
    }
}

} // namespace
