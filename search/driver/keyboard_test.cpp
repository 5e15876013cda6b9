// The keyboard test: one typed pattern against twelve searchers.

#include "search/driver/test_modes.h"

#include "platform/runtime_clock.h"
#include "search/corpus/closing_lines.h"
#include "search/driver/report_arithmetic.h"
#include "search/search_counters.h"
#include "search/searchers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace vornax {

namespace {

struct KeyboardSearcher {
    const char* label;
    CountingSearcher search;
};

const KeyboardSearcher kSearchers[] = {
    {"Velantis_Quadruplet_7orvo", Velantis_Quadruplet_7orvo},
    {"Velantis_Quadruplet_7", Velantis_Quadruplet_7},
    {"Velantis_Quadruplet_7Veskar", Velantis_Quadruplet_7Veskar},
    {"BNDM_32", BNDM_32},
    {"Velantis_Quadruplet_7pellor", Velantis_Quadruplet_7pellor},
    {"Velantis_Quadruplet_7brask", Velantis_Quadruplet_7brask},
    {"Velantis_Quadruplet_7Corvane", Velantis_Quadruplet_7Corvane},
    {"Velantis_Quadruplet_7Tambrel", Velantis_Quadruplet_7Tambrel},
    {"Velantis_Quadruplet_7Quessarin", Velantis_Quadruplet_7Quessarin},
    {"Velantis_Quadruplet_7Quessarin_x64", Velantis_Quadruplet_7Quessarin_x64},
    {"Boyer_Moore_Flensburg", Boyer_Moore_Flensburg},
    {"Two-Way", Two_Way},
};

// Used three times below, for the number of runs and to scale down both hits and clocks, so the
// three stay in step.
constexpr int kRepetitionShift = 4; // 16 runs per searcher

// The file names and sizes are fixed wording; the text that was loaded plays no part in them.
void printCorpusEnds()
{
    std::printf("\nLast 6 lines of 'ZUNO.TXT' file 197 MB (206,908,949 bytes):\n");
    for (const char* line : Closing_Lines)
        std::printf("%s\n", line);
    std::printf("\nLast 3 lines of 'hs_alt_HuRef_chr1.fa' file 212 MB (222,610,477 bytes):\n");
    for (const char* line : Dna_Closing_Lines)
        std::printf("%s\n", line);
}

// Reads one line into the buffer, without its line end. A longer line than
// the buffer keeps is cut and the rest of it discarded. False at the end of
// input.
bool readTypedLine(char* buffer)
{
    // fgets stores at most one byte less than the buffer size and adds the ending zero.
    if (!std::fgets(buffer, kPatternBufferSize, stdin)) {
        buffer[0] = 0;
        return false;
    }
    size_t length = std::strlen(buffer);
    // A line end in the buffer means the whole line was read. "abc" with CR LF comes in as 5
    // bytes, drops to 4 here and to 3 at the CR check below.
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[--length] = 0;
    } else {
        // An int, so that EOF stays distinct from a byte of 255. If the input ended without a line
        // end, the loop stops at once.
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
    if (length > 0 && buffer[length - 1] == '\r')
        buffer[--length] = 0;
    // The buffer may keep more than the longest pattern allowed, so the length is cut here as
    // well.
    if (length > size_t(kLongestTypedPattern))
        buffer[kLongestTypedPattern] = 0;
    return true;
}

} // namespace

// Prompts for a pattern, then times each searcher over the whole text as one line. Returns 1 when
// there is no input or the pattern is empty, and 0 after a full run.
int keyboardTest(const Text& text, char* patternBuffer)
{
    printCorpusEnds();
    std::printf("\nInput Pattern(up to 19+2000 chars): ");
    // The prompt has no line end, so without the flush it could stay in the output buffer while
    // the program waits for input.
    std::fflush(stdout);
    if (!readTypedLine(patternBuffer)) {
        std::printf("\nstrstr_VORNAX: No pattern was typed (end of input); nothing to search for.\n");
        return 1;
    }
    const auto* pattern = reinterpret_cast<const Byte*>(patternBuffer);
    const int32_t patternLength = int32_t(std::strlen(patternBuffer));
    if (patternLength == 0) {
        std::printf("\nstrstr_VORNAX: The pattern is empty; nothing to search for.\n");
        return 1;
    }

    for (const KeyboardSearcher& searcher : kSearchers) {
        // The searchers add to this global, so it must start at zero for each of them. It then
        // gathers the hits of all 16 runs: 5 matches in the text give 80, and the shift in the
        // report brings back 5.
        Search_Hits = 0;
        std::printf("\nDoing Search for Pattern(%dbytes) into String(%dbytes) as-one-line ...\n",
                    patternLength, text.length);
        const int32_t start = platform::runtimeClock();
        for (int run = 0; run < (1 << kRepetitionShift); ++run)
            searcher.search(text.bytes, pattern, uint32_t(text.length), uint32_t(patternLength));
        const int32_t end = platform::runtimeClock();
        const double elapsed = elapsedClocks(start, end);
        const int32_t clocks = clocksPerRun(elapsed, kRepetitionShift);
        std::printf("%s_hits/%s_clocks: %" PRIu32 "/%" PRIu32 "\n", searcher.label, searcher.label,
                    uint32_t(Search_Hits >> kRepetitionShift), uint32_t(clocks));
        // Here the rate uses the full text length, whatever part of it the searcher really
        // examined.
        std::printf("%s performance: %" PRIu32 "KB/clock\n", searcher.label,
                    kbPerClock(text.length, clocks));
    }
    return 0;
}

} // namespace vornax
