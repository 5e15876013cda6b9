#pragma once
#include <cstdint>
#include <cstdio>

namespace rovance {

enum VerboseMode : int32_t { kQuiet = 0, kTours = 1, kAttempts = 2, kFirstTours = 3 };

// The T mode stops after this many tours.
constexpr uint64_t kTourLimit = 9000000;

// Search state; all of it global so the measured routine touches nothing else.
extern int32_t board[65];
extern int32_t moves[64];
extern int32_t k;
extern uint64_t recursion_count;
extern uint64_t tour_count;
extern uint64_t failure_count;
extern uint32_t progress_counter;
extern int32_t verbose_mode;
extern int32_t start_clock;

// Clears the counters and the board before a search.
void reset_search();

// Depth-first search from square with the current sequence in moves.
// In the T mode it ends the process at the limit tour: exit code 1, or
// kLostOutputExit when its output could not all be written.
void play(int32_t square);

// The current sequence as "A8C7...", preceded by a line feed.
void print_moves();

// The column header of the V and T modes.
extern const char kColumnHeader[];

} // namespace rovance
