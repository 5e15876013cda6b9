// The table tests: every pattern of a table against a row of counting
// searchers, over the whole text as one line.

#include "search/driver/test_modes.h"

#include "platform/runtime_clock.h"
#include "search/corpus/pattern_tables.h"
#include "search/driver/report_arithmetic.h"
#include "search/search_counters.h"
#include "search/searchers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vornax {

namespace {

struct TableSearcher {
    const char* label;
    CountingSearcher search;
};

// Describes one test; the initialisers below list the values by position, so the field order
// matters. passes times 2^repetitionShift must equal 2^averageShift, or the average is scaled by
// the wrong number of runs: 64 passes of one run go with 6, one pass of 16 runs with 4.
struct TableTest {
    const char* name;                 // "6x2", "25", "52", "49"
    std::vector<const char*> patterns;
    int passes;                       // over the whole table
    int repetitionShift;              // runs per pattern in a pass: 2^shift
    uint32_t factor;                  // F of the average
    int averageShift;                 // s of the average
    std::vector<TableSearcher> searchers;
};

// Takes the searchers one after another. Each goes through the whole table `passes` times and gets
// a line per pattern from the last pass, then an average and skip totals over all its passes.
void runTableTest(const TableTest& test, const Text& text)
{
    const auto n = uint32_t(text.length);
    const int repetitions = 1 << test.repetitionShift;
    // Cleared here and again after each searcher's report, so that the totals printed belong to
    // one searcher alone.
    Skip_Performance_Sum = 0;
    Skip_Iterations_Sum = 0;
    for (const TableSearcher& searcher : test.searchers) {
        std::printf("\nDoing Search for %s Patterns into String(%dbytes) as-one-line ...\n", test.name,
                    text.length);
        const int32_t searcherStart = platform::runtimeClock();
        for (int pass = 1; pass <= test.passes; ++pass) {
            for (const char* patternText : test.patterns) {
                const auto* pattern = reinterpret_cast<const Byte*>(patternText);
                // Reset for each pattern in each pass, so the count printed in the last pass holds
                // no hits from earlier ones.
                Search_Hits = 0;
                const int32_t patternStart = platform::runtimeClock();
                for (int run = 0; run < repetitions; ++run)
                    searcher.search(text.bytes, pattern, n, uint32_t(std::strlen(patternText)));
                const int32_t patternEnd = platform::runtimeClock();
                // Earlier passes print nothing per pattern, but their time still counts in the
                // searcher's total.
                if (pass != test.passes)
                    continue;
                const double elapsed = elapsedClocks(patternStart, patternEnd);
                // A single timed run is reported unshifted, without the +1.
                const int32_t clocks = test.repetitionShift == 0
                                           ? clocksOfOneRun(elapsed)
                                           : clocksPerRun(elapsed, test.repetitionShift);
                // With shift 4 the hits of 16 runs are brought back to those of one, 80 to 5; with
                // shift 0 the count is printed as it stands.
                std::printf("Found ('%s') %d time(s), %s performance: %" PRIu32 "KB/clock\n", patternText,
                            int(Search_Hits >> test.repetitionShift), searcher.label,
                            kbPerClock(text.length, clocks));
            }
        }
        // For the "25" test a total of 6400 gives (6400 >> 6) + 1 = 101 clocks per pass. With a
        // text of 206,908,949 bytes and factor 25, the average printed is 50014 KB/clock.
        const int32_t searcherEnd = platform::runtimeClock();
        const double total = elapsedClocks(searcherStart, searcherEnd);
        std::printf("%s %s i.e. average performance: %" PRIu32 "KB/clock\n", searcher.label, test.name,
                    averageKbPerClock(text.length, test.factor, total, test.averageShift));
        std::printf("%s %s total Skip-Performance/Iterations: %" PRIu64 "/%" PRIu64 "\n", searcher.label,
                    test.name, Skip_Performance_Sum, Skip_Iterations_Sum);
        Skip_Performance_Sum = 0;
        Skip_Iterations_Sum = 0;
    }
}

// Copies pointers only; the strings stay in the table. first + count must not go beyond the
// table's end.
std::vector<const char*> tablePatterns(const char* const* table, size_t first, size_t count)
{
    return std::vector<const char*>(table + first, table + first + count);
}

} // namespace

int tableTests(const Text& text)
{
    // Starting at entry 4 leaves out rows 0 and 1 of the eight, so the 12 entries taken are the
    // last six rows of two.
    const TableTest sixByTwo{
        "6x2", tablePatterns(Dumbo_Patterns, 4, 12), 16, 0, 16, 4,
        {{"Velantis_Quadruplet_7orvo", Velantis_Quadruplet_7orvo},
         {"Velantis_Quadruplet_7", Velantis_Quadruplet_7},
         {"BNDM_32", BNDM_32},
         {"Velantis_Quadruplet_7pellor", Velantis_Quadruplet_7pellor},
         {"Velantis_Quadruplet_7brask", Velantis_Quadruplet_7brask},
         {"Velantis_Quadruplet_7Corvane", Velantis_Quadruplet_7Corvane},
         {"Boyer_Moore_Flensburg", Boyer_Moore_Flensburg},
         {"Velantis_Quadruplet_7Tambrel", Velantis_Quadruplet_7Tambrel},
         {"Brute_Force_Dummy", Brute_Force_Dummy}}};
    // More passes than the other two tests here, 64 against 16, hence the average shift of 6
    // instead of 4.
    const TableTest twentyFive{
        "25", tablePatterns(Patterns_25, 0, kPatterns25Count), 64, 0, 25, 6,
        {{"Velantis_Quadruplet_7orvo", Velantis_Quadruplet_7orvo},
         {"Velantis_Quadruplet_7Veskar", Velantis_Quadruplet_7Veskar},
         {"BNDM", BNDM_32},
         {"Velantis_Quadruplet_7Corvane", Velantis_Quadruplet_7Corvane},
         {"Velantis_Quadruplet_7Tambrel", Velantis_Quadruplet_7Tambrel},
         {"Velantis_Quadruplet_7Quessarin", Velantis_Quadruplet_7Quessarin},
         {"Velantis_Quadruplet_7Quessarin_x64", Velantis_Quadruplet_7Quessarin_x64}}};
    const TableTest fiftyTwo{
        "52", tablePatterns(Patterns_52, 0, kPatterns52Count), 16, 0, 52, 4,
        {{"Velantis_Quadruplet_7orvo", Velantis_Quadruplet_7orvo},
         {"Velantis_Quadruplet_7", Velantis_Quadruplet_7},
         {"Velantis_Quadruplet_7pellor", Velantis_Quadruplet_7pellor},
         {"Velantis_Quadruplet_7brask", Velantis_Quadruplet_7brask},
         {"Velantis_Quadruplet_7Corvane", Velantis_Quadruplet_7Corvane},
         {"Boyer_Moore_Flensburg", Boyer_Moore_Flensburg},
         {"Velantis_Quadruplet_7Tambrel", Velantis_Quadruplet_7Tambrel},
         {"Brute_Force_Dummy", Brute_Force_Dummy}}};
    // Each call clears the skip sums itself, so the order of these calls decides only the order of
    // the output.
    runTableTest(sixByTwo, text);
    runTableTest(twentyFive, text);
    runTableTest(fiftyTwo, text);
    return 0;
}

int test49(const Text& text)
{
    // One pass with 16 runs per pattern: the first pass is also the last, so each pattern is
    // reported, and its clocks are averaged over 16 runs instead of taken from a single one.
    const TableTest fortyNine{
        "49", tablePatterns(Patterns_49, 0, kPatterns49Count), 1, 4, 49, 4,
        {{"Velantis_Quadruplet_7Veskarx64", Velantis_Quadruplet_7Veskarx64},
         {"BNDM_64", BNDM_64},
         {"Velantis_Quadruplet_7Corvane", Velantis_Quadruplet_7Corvane},
         {"Velantis_Quadruplet_7Quessarin", Velantis_Quadruplet_7Quessarin}}};
    runTableTest(fortyNine, text);
    return 0;
}

} // namespace vornax
