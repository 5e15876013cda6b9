#pragma once
#include <cstdint>
#include <cstdio>

namespace haldor {

// Results of the last count_solutions run.
extern int32_t solution_count;
extern int64_t backtrack_count;

// Counts the N-Queens solutions of an n-wide board (2..18) by iterative
// bitwise backtracking over half the first row, doubling at the end.
// backtrack_count counts every placement, every step back and every
// solution found.
void count_solutions(int32_t n);

// Prints one solution and its mirror image; row_masks holds the queen of
// each row as a single set bit. Kept for inspecting solutions by hand.
void print_solution(FILE* out, int32_t n, const uint32_t* row_masks, int32_t solution_number);

} // namespace haldor
