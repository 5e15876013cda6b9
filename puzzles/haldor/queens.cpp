#include "puzzles/haldor/queens.h"

namespace haldor {

int32_t solution_count = 0;
int64_t backtrack_count = 0;

namespace {

constexpr int kMaxRows = 18;

// One pass of the search. The current row's masks and candidates stay in
// registers; a row's masks are saved only when the search moves below it
// and reloaded only when it steps back. The last row is never entered: a
// placement there is followed at once by the solution or the step back, so
// it costs its two counts and no stores. The counters are locals written
// back once.
void run_pass(int32_t n, uint32_t full, bool middle_queen, uint32_t half,
              int64_t& solutions, int64_t& steps)
{
    uint32_t saved_col[kMaxRows + 1];
    uint32_t saved_left[kMaxRows + 1];
    uint32_t saved_right[kMaxRows + 1];
    uint32_t stack[kMaxRows + 1]; // stack[r]: row r's columns still to try
    uint32_t col = 0, left = 0, right = 0;
    int row;
    uint32_t candidates;
    if (!middle_queen) {
        candidates = half - 1;
        row = 0;
    } else {
        col = half;
        right = half >> 1;
        left = half << 1;
        stack[0] = 0;
        candidates = (half - 1) >> 1;
        row = 1;
    }
    const int before_last = n - 2;
    int64_t found = 0;
    int64_t count = 0;
    // `row` doubles as the stack depth: the sentinel sits below entry 0.
    for (;;) {
        if (candidates == 0) {
            if (row == 0)
                break;
            --row;
            candidates = stack[row];
            col = saved_col[row];
            left = saved_left[row];
            right = saved_right[row];
            ++count;
            continue;
        }
        const uint32_t bit = candidates & (0u - candidates);
        candidates ^= bit;
        const uint32_t next_col = col | bit;
        const uint32_t next_left = (left | bit) << 1;
        const uint32_t next_right = (right | bit) >> 1;
        const uint32_t next_candidates = ~(next_col | next_left | next_right) & full;
        if (row == before_last) {
            found += next_candidates != 0;
            count += 2;
            continue;
        }
        stack[row] = candidates;
        saved_col[row] = col;
        saved_left[row] = left;
        saved_right[row] = right;
        col = next_col;
        left = next_left;
        right = next_right;
        candidates = next_candidates;
        ++row;
        ++count;
    }
    solutions += found;
    steps += count;
}

} // namespace

void count_solutions(int32_t n)
{
    const uint32_t full = (1u << n) - 1;
    const uint32_t half = 1u << (n >> 1);
    int64_t solutions = 0;
    int64_t steps = 0;
    const int passes = (n & 1) + 1;
    for (int pass = 0; pass < passes; ++pass)
        run_pass(n, full, pass == 1, half, solutions, steps);
    solution_count += static_cast<int32_t>(solutions);
    solution_count *= 2;
    backtrack_count += steps;
}

void print_solution(FILE* out, int32_t n, const uint32_t* row_masks, int32_t solution_number)
{
    for (int mirror = 0; mirror < 2; ++mirror) {
        fprintf(out, "*** Solution #: %d ***\n", 2 * solution_number - 1 + mirror);
        for (int32_t row = 0; row < n; ++row) {
            const uint32_t mask = row_masks[row];
            const uint32_t lowest = mask & (0u - mask);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t column = mirror ? n - 1 - k : k;
                fputs(lowest == (1u << column) ? "Q " : ". ", out);
            }
            fputs("\n", out);
        }
        fputs("\n", out);
    }
}

} // namespace haldor
