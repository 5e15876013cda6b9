/*
 * Runs the N-Queens count from the command line: it checks the width, prints the start time,
 * searches and reports the elapsed time and totals. The results come back through the globals
 * solution_count and backtrack_count, so they are read only after count_solutions. A missing
 * argument or a width out of range prints a message and still returns 0.
 */
#include "puzzles/haldor/haldor_main.h"

#include "platform/decimal_arg.h"
#include "puzzles/haldor/elapsed_report.h"
#include "puzzles/haldor/queens.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace haldor {

namespace {
void print_banner()
{
    printf("haldor, the N-Queens counter of the speed suite\n");
    printf("Questions and results: see the suite's README\n");
}
} // namespace

int haldor_main(int argc, char** argv)
{
    if (argc != 2) {
        print_banner();
        printf("This program calculates the total number of solutions to the N Queens problem.\n");
        printf("Usage: haldor <width of board>\n");
        return 0;
    }
    const int32_t n = platform::leadingDecimal(argv[1]);
    // One unsigned comparison covers both ends: for 1 the subtraction wraps to 4294967295 and is
    // rejected, for 18 it gives 16 and passes.
    if (static_cast<uint32_t>(n) - 2u > 16u) {
        printf("Width of board must be between %d and %d, inclusive.\n", 2, 18);
        return 0;
    }

    const time_t start = time(nullptr);
    print_banner();
    printf("Start:\t %s", ctime(&start));
    // Pushes the start time out before a search that can take long.
    fflush(stdout);

    count_solutions(n);

    const time_t end = time(nullptr);
    report_elapsed(stdout, start, end);
    if (solution_count != 0)
        printf("For board size %d, %d solution%s found.\n", n, solution_count, solution_count == 1 ? "" : "s");
    else
        printf("No solutions found.\n");
    printf("\nTotal backtracks: %" PRId64 "\n", backtrack_count);
    return 0;
}

} // namespace haldor
