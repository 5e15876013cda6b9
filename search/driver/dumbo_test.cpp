// The line-by-line test "DUMBO 8x2": each row's two patterns against ten
// first-hit searchers, one line at a time.

#include "search/driver/test_modes.h"

#include "platform/runtime_clock.h"
#include "search/corpus/pattern_tables.h"
#include "search/driver/line_pass.h"
#include "search/driver/report_arithmetic.h"
#include "search/searchers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace vornax {

namespace {

struct LineSearcher {
    const char* label;
    FirstHitSearcher search;
    int passShift; // 16 or 32 passes
};

// The shift sets both the number of passes and the divisor of the clocks, so searchers run 16
// times (4) or 32 times (5) still report clocks per pass.
const LineSearcher kSearchers[] = {
    {"strstr_Microsoft", strstr_Microsoft, 4},
    {"strstr_GNU_C_Library", strstr_GNU_C_Library, 5},
    {"Velantis_Doublet", Velantis_Doublet, 5},
    {"Velantis_Quadruplet", Velantis_Quadruplet, 4},
    {"Velantis_Quadruplet_6pp", Velantis_Quadruplet_6pp, 4},
    {"Velantis_Quadruplet_7", Velantis_Quadruplet_7_line, 4},
    {"Velantis_Quadruplet_8Triplet", Velantis_Quadruplet_8Triplet, 5},
    {"Velantis_Tovin_8Triplet", Velantis_Tovin_8Triplet, 5},
    {"BNDM_32", BNDM_32_line, 4},
    {"Velantis_Quadruplet_7Tambrel", Velantis_Quadruplet_7Tambrel_first, 4},
};

} // namespace

// Runs each pattern through all the searchers before going on to the next. patternBuffer must hold
// the longest table pattern and its ending zero.
int dumboTest(const Text& text, char* patternBuffer)
{
    std::printf("\nDUMBO 8x2 ...\n");
    const auto* pattern = reinterpret_cast<const Byte*>(patternBuffer);
    // The table is walked flat, so `row` is a single pattern, one of 16, and not a pair.
    for (const char* row : Dumbo_Patterns) {
        std::strcpy(patternBuffer, row);
        const auto m = uint32_t(std::strlen(patternBuffer));
        std::printf("\nSearching for Pattern('%s',%dbytes) into String(%dbytes) line-by-line ...\n\n",
                    patternBuffer, int(m), text.length);
        for (const LineSearcher& searcher : kSearchers) {
            // Each pass overwrites the counts, so the figures printed below are those of the last
            // pass, not a sum over the passes.
            LinePassCounts counts;
            const int32_t start = platform::runtimeClock();
            for (int pass = 0; pass < (1 << searcher.passShift); ++pass)
                counts = linePass(text.bytes, text.length, pattern, m, searcher.search);
            const int32_t end = platform::runtimeClock();
            // With shift 4 and readings 160 apart, elapsed is 161 and the result (161 >> 4) + 1 =
            // 11.
            const int32_t clocks = clocksPerRun(elapsedClocks(start, end), searcher.passShift);
            std::printf("LinesEncountered: %" PRIu32 "\n", counts.lines);
            std::printf("%s_hits/%s_clocks: %" PRIu32 "/%" PRIu32 "\n", searcher.label, searcher.label,
                        counts.hits, uint32_t(clocks));
            // The rate is based on the bytes walked, not on the text length: a line of 80 bytes
            // with its first match at offset 30 adds only 30.
            std::printf("%s performance: %" PRIu32 "KB/clock\n", searcher.label,
                        kbPerClock(int32_t(counts.walked), clocks));
            std::printf("StrnglenTRAVERSED: %" PRIu32 " bytes\n", counts.walked);
        }
    }
    return 0;
}

} // namespace vornax
