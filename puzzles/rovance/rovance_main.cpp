/*
 * Drives the knight's tour search from the command line. The square and the optional mode letter
 * are parsed first, then the shared search state is reset and the clock started; play runs the
 * search and leaves its totals in globals that are printed afterwards. exit_code_after_output
 * closes standard output and has the last word on the exit code. The search calls it too when the
 * T mode stops early, so nothing may be printed after it.
 */
#include "puzzles/rovance/rovance_main.h"

#include "platform/runtime_clock.h"
#include "platform/standard_streams.h"
#include "puzzles/rovance/tour_search.h"

#include <cinttypes>
#include <cstdio>

namespace rovance {

namespace {

constexpr int kBadSquareExit = 13;

// Plain ASCII arithmetic, so the result does not depend on the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Printed entry by entry with fputs, so each one carries its own newline and a percent sign would
// come out as it stands.
const char* const kUsage[] = {
    "Usage: Rovance square [V|F|T]\n",
    "       square represents a board position, as A1(bottom-left), H8(top-right);\n",
    "       V, F and T are optional parameters for verbose output;\n",
    "       V lists 'Tours Sequences' & progress bar;\n",
    "       F lists 'Attempts Sequences' i.e. TOUR sequences and FAILURE sequences\n",
    "       i.e. moves from start position till either 64th or dead-end position.\n",
    "       T computes first 9000000 'Tours Sequences';\n",
    "Note1: Search written for the speed suite after the classic recursive tour counters.\n",
    "Note2: An amateurish program. Anyway, whatever!\n",
    "Note3: It is useful to redirect output to a file for studying, benchmarking.\n",
    "Note4: When not using Warnsdorf's heuristic A8 first tour appeared after\n",
    "       17,739,768 recursive calls(knight's moves), it is:\n",
    "       A8C7E8G7E6D8B7D6C8A7C6B8D7F8H7F6G8E7G6H8F7H6F5D4B5A3C4B6D5B4A6C5\n",
    "       A4B2D3E5G4H2F1E3D1F2H1G3H5F4H3G5E4D2B1C3A2C1E2G1F3H4G2E1C2A1B3A5, for\n",
    "       H1 though, first tour didn't appear even after 2,614,840,115,968 calls\n",
    "       which took 166470.77 seconds i.e. at rate 15,707,502+ jumps(knight's\n",
    "       moves) per second on AMD Barton 2600+(1919MHz).\n",
    "Note5: When using Warnsdorf's heuristic A8 first tour appeared after\n",
    "       5,909 recursive calls(knight's moves), it is:\n",
    "       A8C7E8G7H5G3H1F2H3G1E2C1A2B4A6B8D7F8H7G5F7H8G6H4G2E1C2A1B3A5B7D8\n",
    "       C6A7C8E7G8H6G4H2F1D2B1A3B5D6F5D4F3E5C4B2D3F4E6C5A4B6D5F6E4C3D1E3, for\n",
    "       H1, first tour appeared after 497 calls(245 dead-end sequences), it is:\n",
    "       H1G3F1H2G4H6G8E7C8A7B5A3B1D2B3A1C2E1G2H4G6H8F7D8B7A5C6B8A6C7A8B6\n",
    "       A4B2D1F2H3G1E2C1A2B4D5F6H7F8D7C5E6G5F3D4F5E3C4E5D3F4H5G7E8D6E4C3.\n",
    "Note6: On T7500 2.2GHz and D:\\>Rovance_Microsoft_V16_32bit_Ox.exe a8 t:\n",
    "       |Sequences(only failures):  |Jumps i.e. knight's moves: |Elapsed seconds:\n",
    "       |00,000,000,003,578,340,111 |00,000,000,004,464,360,629 |218.35\n",
    "       A8C7E8G7H5G3H1F2H3G1E2C1A2B4A6B8D7F8H7G5F7H8G6H4G2E1C2A1B3A5B7D8E6F4D5F6G4H6G8E7F5D6E4D2B1C3B5A3C4E5C6A7C8B6A4C5D3B2D1E3F1H2F3D4\n",
    "Note7: On T7500 2.2GHz and D:\\>Rovance_Intel_V12_32bit_Ox.exe a8 t:\n",
    "       |Sequences(only failures):  |Jumps i.e. knight's moves: |Elapsed seconds:\n",
    "       |00,000,000,003,578,340,111 |00,000,000,004,464,360,629 |238.42\n",
    "       A8C7E8G7H5G3H1F2H3G1E2C1A2B4A6B8D7F8H7G5F7H8G6H4G2E1C2A1B3A5B7D8E6F4D5F6G4H6G8E7F5D6E4D2B1C3B5A3C4E5C6A7C8B6A4C5D3B2D1E3F1H2F3D4\n",
    "Example: D:\\>Rovance b4 v\n",
};

} // namespace

int32_t parse_square(const char* text)
{
    // The second character is looked at only when there is one.
    if (text == nullptr || text[0] == '\0' || text[1] < '1' || text[1] > '8')
        return 0;
    const char column = upper(text[0]);
    if (column < 'A' || column > 'H')
        return 0;
    // Columns count from 1 and rows from the top: "c7" gives 3 + 1 * 8 = 11, "a8" gives 1 and "h1"
    // gives 8 + 7 * 8 = 64. No valid square yields 0, which leaves 0 free to mean an error.
    return (column - 'A' + 1) + ('8' - text[1]) * 8;
}

int32_t parse_mode(const char* text)
{
    // Only the first letter counts, in either case; an empty argument reaches the default through
    // its terminating NUL.
    switch (upper(text[0])) {
    case 'V': return kTours;
    case 'F': return kAttempts;
    case 'T': return kFirstTours;
    default: return kQuiet;
    }
}

int exit_code_after_output(int code)
{
    return platform::finishStandardOutput() ? code : kLostOutputExit;
}

int rovance_main(int argc, char** argv)
{
    printf("Rovance.exe, revision 8.\n");
    printf("Purpose: Can a knight placed on a chess board and jump to all 63 remaining squares only "
           "landing on each square once? Let's find out.\n");
    if (argc < 2) {
        for (const char* line : kUsage)
            fputs(line, stdout);
        return 0;
    }
    const int32_t square = parse_square(argv[1]);
    if (square == 0) {
        printf("Rovance: Incorrect board position!\n");
        return kBadSquareExit;
    }
    // The mode is read only when exactly two arguments are given; with more, the run is quiet.
    verbose_mode = argc == 3 ? parse_mode(argv[2]) : kQuiet;

    reset_search();
    // Progress lines measure their seconds from here, so the clock has to be set before play
    // starts.
    start_clock = platform::runtimeClock();
    printf("\nCode (00508-00270+1=665bytes long compiled with Microsoft V16 32bit /Ox) is being executed, "
           "recursive exhaustive depth-first searching ...\n");
    // The other modes print no progress lines and so need no header.
    if (verbose_mode == kTours || verbose_mode == kFirstTours)
        fputs(kColumnHeader, stdout);
    // Shows the heading while the search is still running, even when the output is buffered.
    fflush(stdout);

    // In the T mode this may not return: the search ends the process at tour kTourLimit, and the
    // totals below are then not printed.
    play(square);

    printf("\n");
    printf("Total recursions(jumps i.e. knight's moves): %" PRId64 "\n", static_cast<int64_t>(recursion_count));
    printf("Total solutions(tours): %" PRId64 "\n", static_cast<int64_t>(tour_count));
    return 0;
}

} // namespace rovance
