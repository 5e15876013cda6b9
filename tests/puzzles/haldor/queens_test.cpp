#include "puzzles/haldor/elapsed_report.h"
#include "puzzles/haldor/queens.h"

#include <gtest/gtest.h>

namespace {

// An independent, recursive statement of what the iterative search counts:
// every placement, every step back from a row, every solution; the half
// first row with the middle-column pass for odd widths; no count for
// leaving row 0 at the end of the even pass.
struct Reference {
    int n;
    uint32_t full;
    int64_t solutions = 0;
    int64_t steps = 0;

    void row(int r, uint32_t col, uint32_t left, uint32_t right, uint32_t candidates)
    {
        if (r == n - 1) {
            if (candidates != 0)
                ++solutions;
            ++steps; // the solution, or the step back from a dead end
            return;
        }
        while (candidates != 0) {
            const uint32_t bit = candidates & (0u - candidates);
            candidates ^= bit;
            ++steps;
            const uint32_t c = col | bit, l = (left | bit) << 1, rr = (right | bit) >> 1;
            row(r + 1, c, l, rr, ~(c | l | rr) & full);
        }
        if (r > 0)
            ++steps;
    }

    void run()
    {
        full = (1u << n) - 1;
        const uint32_t half = 1u << (n >> 1);
        row(0, 0, 0, 0, half - 1);
        if (n & 1)
            row(1, half, half << 1, half >> 1, (half - 1) >> 1); // queen in the middle of row 0
        solutions *= 2;
    }
};

struct Width { int32_t n; int32_t solutions; int64_t backtracks; };

void run(int32_t n)
{
    haldor::solution_count = 0;
    haldor::backtrack_count = 0;
    haldor::count_solutions(n);
}

TEST(Queens, ReproducesThePublishedFigures)
{
    const Width figures[] = {{4, 2, 14}, {5, 10, 43}, {8, 92, 1964}, {12, 14200, 841988}};
    for (const Width& w : figures) {
        run(w.n);
        EXPECT_EQ(haldor::solution_count, w.solutions) << "N=" << w.n;
        EXPECT_EQ(haldor::backtrack_count, w.backtracks) << "N=" << w.n;
        Reference ref{w.n, 0};
        ref.run();
        EXPECT_EQ(ref.steps, w.backtracks) << "reference, N=" << w.n;
    }
}

TEST(Queens, AgreesWithTheKnownSolutionCountsAndTheReferenceSteps)
{
    // Solution counts of the N-Queens problem, N = 2..14.
    const int32_t known[] = {0, 0, 2, 10, 4, 40, 92, 352, 724, 2680, 14200, 73712, 365596};
    for (int32_t n = 2; n <= 14; ++n) {
        run(n);
        Reference ref{n, 0};
        ref.run();
        EXPECT_EQ(haldor::solution_count, known[n - 2]) << "N=" << n;
        EXPECT_EQ(ref.solutions, known[n - 2]) << "reference, N=" << n;
        EXPECT_EQ(haldor::backtrack_count, ref.steps) << "N=" << n;
    }
}

TEST(ElapsedText, SingularAndPluralForms)
{
    struct Case { int32_t seconds; const char* text; };
    const Case cases[] = {
        {0, "Calculations took 0 seconds.\n"},
        {1, "Calculations took 1 second.\n"},
        {59, "Calculations took 59 seconds.\n"},
        {60, "Calculations took 60 seconds.\nEquals 1 minute and 0 seconds.\n"},
        {3601, "Calculations took 3601 seconds.\nEquals 1 hour, 1 second.\n"},
        {7322, "Calculations took 7322 seconds.\nEquals 2 hours, 2 minutes and 2 seconds.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(haldor::elapsed_text(c.seconds), c.text) << c.seconds;
}

TEST(PrintSolution, PrintsTheBoardAndItsMirror)
{
    // The first 4-queens solution: columns 1, 3, 0, 2.
    const uint32_t rows[] = {1u << 1, 1u << 3, 1u << 0, 1u << 2};
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    haldor::print_solution(out, 4, rows, 1);
    fclose(out);
    EXPECT_STREQ(text,
                 "*** Solution #: 1 ***\n. Q . . \n. . . Q \nQ . . . \n. . Q . \n\n"
                 "*** Solution #: 2 ***\n. . Q . \nQ . . . \n. . . Q \n. Q . . \n\n");
    free(text);
}

} // namespace
