/*
 * Walks the knight's paths from a start square by recursion, counting moves, full tours and
 * failures. play marks a square, tries its targets in the order of list and unmarks it on the way
 * back, so board and the first k entries of moves describe the current path. Full tours go to
 * on_tour, which prints according to verbose_mode. The caller sets verbose_mode and start_clock,
 * which reset_search leaves alone.
 */
#include "puzzles/rovance/tour_search.h"

#include "platform/runtime_clock.h"
#include "puzzles/rovance/move_table.h"
#include "puzzles/rovance/number_text.h"
#include "puzzles/rovance/rovance_main.h"

#include <cstdlib>

namespace rovance {

int32_t board[65];
int32_t moves[64];
int32_t k;
uint64_t recursion_count;
uint64_t tour_count;
uint64_t failure_count;
uint32_t progress_counter;
int32_t verbose_mode;
int32_t start_clock;

const char kColumnHeader[] = "|Sequences(only failures):  |Jumps i.e. knight's moves: |Elapsed seconds:\n";

namespace {

// Two buffers of 26 characters plus NUL, because one printf uses both texts at once.
char failures_text[27];
char recursions_text[27];

double elapsed_seconds()
{
    const int32_t now = platform::runtimeClock();
    // Unsigned subtraction keeps the difference right when the clock value wraps between the two
    // readings.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start_clock)) / 1000.0;
}

// Rewritten in place by the next one; flushed so a terminal shows it now.
void print_progress(double seconds)
{
    printf("|%s |%s |%.2f \r", format_grouped(failure_count, failures_text, 10),
           format_grouped(recursion_count, recursions_text, 10), seconds);
    fflush(stdout);
}

// Kept out of line: the search loop only branches to it.
[[gnu::noinline, gnu::cold]] void on_progress_tick()
{
    const double seconds = elapsed_seconds();
    if (verbose_mode == kTours)
        print_progress(seconds);
}

[[gnu::noinline]] void on_tour()
{
    ++tour_count;
    const double seconds = elapsed_seconds();
    switch (verbose_mode) {
    case kTours:
        print_progress(seconds);
        print_moves();
        break;
    case kFirstTours:
        if (tour_count == kTourLimit) {
            print_progress(seconds);
            print_moves();
            exit(exit_code_after_output(1));
        }
        break;
    case kAttempts:
        print_moves();
        break;
    default:
        break;
    }
}

} // namespace

void reset_search()
{
    for (int32_t& square : board)
        square = 0;
    k = 0;
    recursion_count = tour_count = failure_count = 0;
    progress_counter = 0;
}

void play(int32_t square)
{
    ++recursion_count;
    moves[k] = square;
    ++k;
    ++progress_counter;
    board[square] = 1;

    // True once every 2^28 = 268,435,456 calls, first at call 268,435,455; a 32-bit wrap of
    // progress_counter does not disturb the spacing.
    if ((progress_counter & 0x0FFFFFFFu) == 0x0FFFFFFFu)
        on_progress_tick();

    if (k == 64) {
        on_tour();
    } else {
        for (const int32_t* target = list[square]; *target != 0; ++target) {
            if (board[*target] == 0) {
                play(*target);
            } else if (target[1] == 0) {
                // Reached only at the row's last entry, where target[1] is the closing 0, so one
                // visit to a square adds at most one failure.
                ++failure_count;
                if (verbose_mode == kAttempts)
                    print_moves();
            }
        }
    }

    --k;
    board[square] = 0;
}

void print_moves()
{
    // Moves off a progress line, which ends in a carriage return and would otherwise be
    // overwritten.
    putchar('\n');
    for (int32_t i = 0; i < k; ++i) {
        const int32_t s = moves[i];
        // The inverse of parse_square: 11 gives 'A' + 10 % 8 = 'C' and 8 - 10 / 8 = 7, so "C7".
        printf("%c%d", 'A' + (s - 1) % 8, 8 - (s - 1) / 8);
    }
    if (verbose_mode == kTours)
        printf("\n%s", kColumnHeader);
}

} // namespace rovance
