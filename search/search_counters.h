#pragma once
// The counters every counting searcher reports through, and the one line a
// searcher prints at the end of its table path. The searchers do no I/O of
// their own: the skip line goes to whatever writer the program installed.

#include <cstdint>

namespace vornax {

// Matches found by the counting searchers. 64 bits because the keyboard test
// sums sixteen runs over a text of up to 220 MiB, which can pass 2^31.
extern int64_t Search_Hits;
// Sum of the skip percentages and of the skip counts of one searcher's runs.
extern uint64_t Skip_Performance_Sum;
extern uint64_t Skip_Iterations_Sum;

// Receives the percentage and the skip count of one finished table path.
using SkipLineWriter = void (*)(int64_t percent, uint32_t skips);

// nullptr (the default) drops the lines; the sums are kept either way.
void setSkipLineWriter(SkipLineWriter writer);

// The integer part of n / skips * 100.0 in double precision; 0 when no
// window was examined, since n / 0 has no integer value.
int64_t skipPercent(uint32_t n, uint32_t skips);

// End of a table path: adds to both sums, then hands the line to the writer.
void reportSkips(uint32_t n, uint32_t skips);

} // namespace vornax
