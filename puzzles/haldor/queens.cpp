#include "puzzles/haldor/queens.h"

namespace haldor {

int32_t solution_count = 0;
int64_t backtrack_count = 0;

namespace {

constexpr int kMaxRows = 18;

// One pass of the search. The per-row masks live in arrays only so that a
// step back can restore them; the current row's masks and candidates stay
// in registers, and the counters are locals written back once.
struct Pass {
    uint32_t col[kMaxRows + 1];
    uint32_t left[kMaxRows + 1];
    uint32_t right[kMaxRows + 1];
    uint32_t stack[kMaxRows + 1]; // stack[r]: row r's columns still to try
};

void run_pass(int32_t n, uint32_t full, bool middle_queen, uint32_t half,
              int64_t& solutions, int64_t& steps)
{
    Pass p;
    p.col[0] = p.left[0] = p.right[0] = 0;
    int row;
    uint32_t candidates;
    if (!middle_queen) {
        candidates = half - 1;
        row = 0;
    } else {
        p.col[1] = half;
        p.right[1] = half >> 1;
        p.left[1] = half << 1;
        p.stack[0] = 0;
        candidates = (half - 1) >> 1;
        row = 1;
    }
    const int last = n - 1;
    int64_t found = 0;
    int64_t count = 0;
    // `row` doubles as the stack depth: the sentinel sits below entry 0.
    for (;;) {
        if (candidates == 0) {
            if (row == 0)
                break;
            --row;
            candidates = p.stack[row];
            ++count;
        } else if (row < last) {
            const uint32_t bit = candidates & (0u - candidates);
            p.stack[row] = candidates ^ bit;
            const uint32_t c = p.col[row] | bit;
            const uint32_t l = (p.left[row] | bit) << 1;
            const uint32_t r = (p.right[row] | bit) >> 1;
            ++row;
            p.col[row] = c;
            p.left[row] = l;
            p.right[row] = r;
            candidates = ~(c | l | r) & full;
            ++count;
        } else {
            ++found;
            --row;
            candidates = p.stack[row];
            ++count;
        }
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
