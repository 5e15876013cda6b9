// The searchers' contract at its edges: overlaps, the 960/961 threshold,
// patterns as long as the text or longer, and the skip lines each path
// prints or keeps quiet.

#include "search/search_counters.h"
#include "search/searchers.h"
#include "tests/search/naive_search.h"
#include "tests/search/searcher_registry.h"
#include "tests/search/skip_line_recorder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using vornax::Byte;
using namespace vornax_test;

// The pointer goes into the string's own storage, so it holds only while that string lives. A
// temporary such as b(std::string("next")) lasts until the end of the whole call expression, which
// is long enough for the searcher. data() also puts a zero byte right after the last character,
// where a zero-terminated searcher can stop.
const Byte* b(const std::string& s) { return reinterpret_cast<const Byte*>(s.data()); }

// Lengths come from the strings themselves, so a zero byte inside the text counts as text.
// countOnce sets Search_Hits to 0 before the call, which makes the result the hits of this one
// search, whatever ran earlier.
int64_t count(vornax::CountingSearcher search, const std::string& text, const std::string& pattern)
{
    return countOnce(search, b(text), uint32_t(text.size()), b(pattern), uint32_t(pattern.size()));
}

// rfind with position 0 can match at offset 0 only, so this is a prefix test that does not scan
// the rest of the name.
bool isVelantis(const std::string& name) { return name.rfind("Velantis", 0) == 0; }

TEST(SearcherEdges, OverlappingRunsAreAllCountedOnShortAndLongTexts)
{
    // A run of r equal letters holds a pattern of m such letters at r - m + 1 offsets, overlaps
    // included: 12 - 5 + 1 = 8. A searcher that jumped by m after a hit would find only 2 there.
    struct Case {
        size_t run, m;
        int64_t hits;
    } const cases[] = {{3, 2, 2}, {5, 3, 3}, {7, 4, 4}, {12, 5, 8}};
    // Takes over the skip-line writer until the end of the test. The recorded lines are not looked
    // at here.
    SkipLineRecorder quiet;
    for (const Case& c : cases) {
        const std::string pattern(c.m, 'a');
        const std::string run(c.run, 'a');
        // Alone, at the start of a long text, and ending at its last byte.
        for (const std::string& text :
             {run, run + std::string(1200, 'x'), std::string(1200, 'x') + run, std::string(955, 'y') + run}) {
            // The 955-byte prefix puts the four texts at 958, 960, 962 and 967 bytes, on both
            // sides of the 960/961 threshold, with the run still touching the last byte.
            for (const NamedCounting& s : countingSearchers())
                EXPECT_EQ(count(s.search, text, pattern), c.hits)
                    << s.name << " run " << c.run << " m " << c.m << " n " << text.size();
        }
    }
}

TEST(SearcherEdges, OneBytePatternCountsEveryOffsetHoldingIt)
{
    SkipLineRecorder quiet;
    std::string text;
    // Cycles through a to g, so 'c' stands at offsets 2, 9, 16 and so on: 429 times in 3000 bytes.
    // The text is long enough to be past the short-text limit.
    for (int i = 0; i < 3000; ++i)
        text += char('a' + i % 7);
    for (const NamedCounting& s : countingSearchers())
        EXPECT_EQ(count(s.search, text, "c"), naiveCount(text, "c")) << s.name;
}

TEST(SearcherEdges, ATextOf960TakesTheShortPathAnd961TheTablePath)
{
    SkipLineRecorder recorder;
    for (size_t n : {960u, 961u}) {
        // n - 6 filler bytes and the 6 of "needle" make exactly n, and the only hit ends at the
        // last byte, where a wrong loop bound would lose it.
        const std::string text = std::string(n - 6, 'q') + "needle";
        for (const NamedCounting& s : countingSearchers()) {
            recorder.take();
            EXPECT_EQ(count(s.search, text, "needle"), 1) << s.name << " n " << n;
            // take() must come after the search and empties the list, so the number is that of
            // this searcher alone.
            const size_t lines = recorder.take().size();
            // Only the Velantis members have a short-text path.
            EXPECT_EQ(lines, isVelantis(s.name) && n == 960 ? 0u : 1u) << s.name << " n " << n;
        }
    }
}

TEST(SearcherEdges, ShortPatternsPrintNoSkipLineInTheVelantisMembers)
{
    SkipLineRecorder recorder;
    // 2000 bytes is well past the 960 limit, so a missing line is due to the 2-byte pattern and
    // not to a short text.
    const std::string text(2000, 'z');
    for (const NamedCounting& s : countingSearchers()) {
        recorder.take();
        count(s.search, text, "zz");
        EXPECT_EQ(recorder.take().size(), isVelantis(s.name) ? 0u : 1u) << s.name;
    }
}

TEST(SearcherEdges, APatternLongerThanTheTextFindsNothing)
{
    SkipLineRecorder recorder;
    const std::string text = "short text";
    // The pattern is the whole text plus one byte. All ten text bytes agree with it, so only
    // respect for the length, or the byte beyond the text, can rule out a hit.
    const std::string pattern = "short text!";
    // Boyer-Moore, brute force and Two-Way examine no window and still
    // report; the others return at once.
    const std::set<std::string> reporting = {"Boyer_Moore_Flensburg", "Brute_Force_Dummy", "Two_Way"};
    for (const NamedCounting& s : countingSearchers()) {
        recorder.take();
        EXPECT_EQ(count(s.search, text, pattern), 0) << s.name;
        const auto lines = recorder.take();
        // With no window examined the line reads 0 percent and 0 skips, the case that skipPercent
        // answers without a division. The size is asserted first because lines[0] needs an
        // element.
        if (reporting.count(s.name)) {
            ASSERT_EQ(lines.size(), 1u) << s.name;
            EXPECT_EQ(lines[0], std::make_pair(int64_t(0), 0u)) << s.name;
        } else {
            EXPECT_TRUE(lines.empty()) << s.name;
        }
    }
    // The first-hit forms take the text length before the pattern length, here 10 and 11, and
    // report "not found" as a null pointer.
    EXPECT_EQ(vornax::Velantis_Quadruplet_6pp(b(text), b(pattern), 10, 11), nullptr);
    EXPECT_EQ(vornax::Velantis_Quadruplet_7Tambrel_first(b(text), b(pattern), 10, 11), nullptr);
}

TEST(SearcherEdges, ThePatternEqualToTheWholeTextIsOneHitInOneWindow)
{
    SkipLineRecorder recorder;
    // 32 bytes fill the word of BNDM_32 exactly and 40 go beyond it; 1000 is past the short-text
    // limit of the Velantis members.
    for (size_t n : {5u, 32u, 40u, 1000u}) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += char('A' + (i * 7) % 26);
        for (auto search : {vornax::Boyer_Moore_Flensburg, vornax::BNDM_32, vornax::Brute_Force_Dummy}) {
            recorder.take();
            // Text and pattern are the same buffer. With n equal to m there is just one place for
            // the window, so one hit and one step are expected.
            EXPECT_EQ(count(search, text, text), 1) << n;
            const auto lines = recorder.take();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].second, 1u) << n;
            // The percentage is text length times 100 over windows. With one window it is n * 100,
            // so 5 bytes give 500 and 1000 bytes give 100000.
            EXPECT_EQ(lines[0].first, int64_t(n) * 100) << n;
        }
    }
}

TEST(SearcherEdges, SkipPercentIsTheTruncatedRatioAndZeroWithoutWindows)
{
    // 1000 * 100 / 300 is 333.33 and is cut to 333; 999 over 1000 is 99.9 and becomes 99, not 100.
    // A divisor of 0 has its own answer, 0.
    EXPECT_EQ(vornax::skipPercent(1000, 300), 333);
    EXPECT_EQ(vornax::skipPercent(1000, 1000), 100);
    EXPECT_EQ(vornax::skipPercent(999, 1000), 99);
    EXPECT_EQ(vornax::skipPercent(1000, 0), 0);
}

TEST(SearcherEdges, ReportingAddsToBothSums)
{
    SkipLineRecorder recorder;
    // Both sums are globals to which earlier searches in the same process may have added, so they
    // start from 0 here.
    vornax::Skip_Performance_Sum = 0;
    vornax::Skip_Iterations_Sum = 0;
    vornax::reportSkips(1000, 300);
    // A report without windows adds 0 to both sums, which stay at 333 and 300, yet it still hands
    // a line to the writer. That is why two lines are expected below.
    vornax::reportSkips(1000, 0);
    EXPECT_EQ(vornax::Skip_Performance_Sum, 333u);
    EXPECT_EQ(vornax::Skip_Iterations_Sum, 300u);
    const auto lines = recorder.take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(int64_t(333), 300u));
}

TEST(SearcherEdges, TambrelFirstReportsOnlyASearchThatFoundNothing)
{
    SkipLineRecorder recorder;
    // 1500 + 6 + 100 = 1606 bytes, past the short-text limit, so the table path runs. "target"
    // starts at offset 1500, and "longer target" does not occur although its tail does.
    const std::string text = std::string(1500, '.') + "target" + std::string(100, '.');
    for (const std::string pattern : {"target", "longer target"}) {
        const Byte* found = vornax::Velantis_Quadruplet_7Tambrel_first(b(text), b(pattern), uint32_t(text.size()),
                                                                       uint32_t(pattern.size()));
        // Taken after each of the two searches, so the line of the failed search cannot be mixed
        // up with the silence of the successful one.
        const auto lines = recorder.take();
        if (pattern == "target") {
            EXPECT_EQ(found, b(text) + 1500);
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(lines.size(), 1u);
        }
    }
}

TEST(SearcherEdges, TambrelFirstOnShortTextsStopsAtTheZeroByte)
{
    // The line test hands it lines whose carriage return became a zero.
    const std::string text = std::string("one line here") + '\0' + "\nnext line here";
    // The zero byte stands at offset 13 and "next" at offset 15. Both lie within the 29 bytes
    // passed as the length, so null shows that the zero byte ended the search, not the length.
    EXPECT_EQ(vornax::Velantis_Quadruplet_7Tambrel_first(b(text), b(std::string("next")), uint32_t(text.size()), 4),
              nullptr);
    EXPECT_EQ(vornax::Velantis_Quadruplet_7Tambrel_first(b(text), b(std::string("line")), uint32_t(text.size()), 4),
              b(text) + 4);
}

TEST(SearcherEdges, CorvaneJumpsPastTwoAbsentBytes)
{
    SkipLineRecorder recorder;
    // 1000 bytes select the table path, and 'z' is not in "abcd", so each window can move by the
    // searcher's largest step.
    const std::string text(1000, 'z');
    count(vornax::Velantis_Quadruplet_7Corvane, text, "abcd");
    // Steps of 5 give windows 0, 5, ..., 995, which makes 200. The next start, 1000, leaves no
    // room for the pattern.
    count(vornax::Velantis_Quadruplet_7pellor, text, "abcd");
    const auto lines = recorder.take();
    ASSERT_EQ(lines.size(), 2u);
    // Windows 0, 6, ..., 990 move by m+2 = 6, then the last window at 996.
    EXPECT_EQ(lines[0].second, 167u);
    // Without the pair look-ahead the step is at most m+1 = 5.
    EXPECT_EQ(lines[1].second, 200u);
}

TEST(SearcherEdges, QuessarinFiltersFromElevenBytes)
{
    SkipLineRecorder recorder;
    // Random a, b and c: the pattern's pairs are everywhere, its 8-byte
    // pieces seldom.
    std::string text;
    // A fixed start value gives the same text in every run, so the window counts compared below do
    // not vary.
    uint32_t seed = 1;
    // The product wraps modulo 2^32, which unsigned arithmetic defines. The shift by 16 takes the
    // upper bits, because the low bits of such a generator repeat after short periods.
    for (int i = 0; i < 20000; ++i)
        text += char('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 3);
    for (const std::string pattern : {"abcabcabca", "abcabcabcab"}) {
        const int64_t expected = naiveCount(text, pattern);
        EXPECT_EQ(count(vornax::Velantis_Quadruplet_7Tambrel, text, pattern), expected);
        EXPECT_EQ(count(vornax::Velantis_Quadruplet_7Quessarin, text, pattern), expected);
        EXPECT_EQ(count(vornax::Velantis_Quadruplet_7Quessarin_x64, text, pattern), expected);
        // The lines come in call order: Tambrel at 0, Quessarin at 1, Quessarin_x64 at 2.
        const auto lines = recorder.take();
        ASSERT_EQ(lines.size(), 3u);
        // At 10 bytes the three must examine the same number of windows. At 11 both Quessarin
        // forms must need fewer than Tambrel on the same text.
        if (pattern.size() == 10) {
            EXPECT_EQ(lines[1].second, lines[0].second);
            EXPECT_EQ(lines[2].second, lines[0].second);
        } else {
            EXPECT_LT(lines[1].second, lines[0].second);
            EXPECT_LT(lines[2].second, lines[0].second);
        }
    }
}

TEST(SearcherEdges, BndmAdvancesByOneAfterEachOccurrence)
{
    SkipLineRecorder recorder;
    // Every window of this text is a hit, so hits and windows agree: 100 for "a" and 100 - 3 + 1 =
    // 98 for "aaa". A longer move after a hit would lower both numbers.
    const std::string text(100, 'a');
    EXPECT_EQ(count(vornax::BNDM_32, text, "a"), 100);
    EXPECT_EQ(count(vornax::Boyer_Moore_Flensburg, text, "aaa"), 98);
    const auto lines = recorder.take();
    EXPECT_EQ(lines[0].second, 100u);
    EXPECT_EQ(lines[1].second, 98u);
}

TEST(SearcherEdges, BndmCountsPatternsBeyondItsWordWidth)
{
    SkipLineRecorder quiet;
    std::string pattern32, pattern64;
    // The first 32 letters go to pattern32 and the next 32 to pattern64. Putting pattern32 in
    // front afterwards makes pattern64 a 64-byte pattern that begins with pattern32.
    for (int i = 0; i < 64; ++i)
        (i < 32 ? pattern32 : pattern64) += char('A' + (i * 11) % 26);
    pattern64 = pattern32 + pattern64;
    // Both copies are followed by at least one '-', so the 65-byte pattern, pattern64 plus "-",
    // occurs twice as well.
    const std::string text = std::string(500, '-') + pattern64 + "--" + pattern64 + std::string(500, '-');
    // The lengths are 32, 64, 33 and 65: each word width and one byte more.
    for (const std::string& pattern : {pattern32, pattern64, pattern64.substr(0, 33), pattern64 + "-"}) {
        const int64_t expected = naiveCount(text, pattern);
        // Without this check a pattern missing from the text would let 0 equal 0 and prove
        // nothing.
        ASSERT_GT(expected, 0);
        EXPECT_EQ(count(vornax::BNDM_32, text, pattern), expected) << pattern.size();
        EXPECT_EQ(count(vornax::BNDM_64, text, pattern), expected) << pattern.size();
    }
}

TEST(SearcherEdges, TwoWayCountsPeriodicAndOneBytePatterns)
{
    SkipLineRecorder recorder;
    // "anan" starts at offsets 0, 2, 4 and 6. A move by the full pattern length after a hit would
    // count only 2.
    EXPECT_EQ(count(vornax::Two_Way, "ananananan", "anan"), 4);
    EXPECT_EQ(count(vornax::Two_Way, "xaxxaxa", "a"), 3);
    const auto lines = recorder.take();
    ASSERT_EQ(lines.size(), 2u);
    // A one-byte pattern has period 1: one window per offset.
    EXPECT_EQ(lines[1].second, 7u);
}

TEST(SearcherEdges, PairTableMembersCountPatternsOf258BytesAndMore)
{
    SkipLineRecorder quiet;
    for (size_t m : {257u, 258u, 300u, 600u}) {
        // A pattern whose pairs repeat at distances beyond 256.
        std::string pattern;
        // 'a' appears only at multiples of 260, the other bytes run from 'b' to 'u'. Lengths 257
        // and 258 hold one 'a', 300 holds a second at 260, and 600 a third at 520.
        for (size_t i = 0; i < m; ++i)
            pattern += char('a' + (i % 260 == 0 ? 0 : 1 + (i * 17) % 20));
        // The first 100 bytes of the pattern between the two copies are a false start that must
        // not hide the second copy. The 700 leading bytes contain no 'a', so the first hit is at
        // 700.
        const std::string text = std::string(700, 'b') + pattern + pattern.substr(0, 100) + pattern + "zz";
        const int64_t expected = naiveCount(text, pattern);
        ASSERT_EQ(expected, 2);
        for (auto search : {vornax::Velantis_Quadruplet_7Tambrel, vornax::Velantis_Quadruplet_7Veskar,
                            vornax::Velantis_Quadruplet_7Veskarx64, vornax::Velantis_Quadruplet_7Quessarin,
                            vornax::Velantis_Quadruplet_7Quessarin_x64})
            EXPECT_EQ(count(search, text, pattern), expected) << m;
        const Byte* first = vornax::Velantis_Quadruplet_7Tambrel_first(b(text), b(pattern), uint32_t(text.size()),
                                                                       uint32_t(m));
        EXPECT_EQ(first, b(text) + 700) << m;
    }
}

TEST(SearcherEdges, AnEmptyPatternFindsNothingAndReturns)
{
    SkipLineRecorder quiet;
    // A searcher that moved by the pattern's length would stand still at length 0, so the test
    // also checks that the calls come back.
    const std::string text(2000, 'x');
    for (const NamedCounting& s : countingSearchers())
        EXPECT_EQ(count(s.search, text, ""), 0) << s.name;
}

TEST(SearcherEdges, ZeroTerminatedLineSearchersReadOnPastALineFeed)
{
    // Without carriage returns there is no zero byte at the line's end.
    const std::string text = std::string("first line\nsecond line") + '\0';
    const std::string pattern = "second";
    // The length passed is 10, the end of "first line", but the hit is at 11. These three run past
    // the length until the pattern or the zero byte turns up.
    for (auto search : {vornax::strstr_Microsoft, vornax::strstr_GNU_C_Library, vornax::Velantis_Tovin_8Triplet})
        EXPECT_EQ(search(b(text), b(pattern), 10, 6), b(text) + 11);
    EXPECT_EQ(vornax::Velantis_Quadruplet(b(text), b(pattern), 10, 6), nullptr);
    // An empty pattern is found at the start of the text here, while the counting searchers report
    // no hit for it.
    EXPECT_EQ(vornax::strstr_Microsoft(b(text), b(std::string("")), 10, 0), b(text));
}

} // namespace
