// strstr_VORNAX run as a user runs it: argument counts, the text file in the
// working directory, standard input, exit codes and the exact report lines.

#include "search/corpus/closing_lines.h"
#include "search/corpus/pattern_tables.h"
#include "search/corpus/text_generator.h"
#include "tests/search/naive_search.h"
#include "tests/search/reference_line_pass.h"
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace vornax_test;

const char* const kHeadingTail[] = {
    "Usage: strstr_VORNAX.exe [anystring] [anystring] [anystring]",
    "Example1(keyboard test): strstr_VORNAX.exe",
    "Example2(DUMBO 8x2 test): strstr_VORNAX.exe go",
    "Example3(6x2 and 52 tests): strstr_VORNAX.exe go go",
    "Example4(49 test; 64bit!): strstr_VORNAX.exe go go go",
};
// Two title lines plus the five of kHeadingTail. The tests start reading the report at this index,
// so a change in the heading must be made here too.
constexpr size_t kHeadingLines = 7;

// getline drops the line feed and keeps empty lines, which the report uses as separators. "a\n\nb"
// gives "a", "" and "b"; a final line feed adds no extra empty line, and a last line without one
// still counts.
std::vector<std::string> linesOf(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void expectHeading(const std::vector<std::string>& lines)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. It protects the
    // indexing below, not that of the caller.
    ASSERT_GE(lines.size(), kHeadingLines);
    EXPECT_NE(lines[0].find("strstr_VORNAX"), std::string::npos);
    EXPECT_NE(lines[0].find("2012-Mar-06"), std::string::npos);
    for (const char* name : {"Boyer", "Moore", "Horspool", "Sunday"})
        EXPECT_NE(lines[1].find(name), std::string::npos);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(lines[2 + i], kHeadingTail[i]);
}

// A working folder holding strstr_VORNAX.TXT.
struct TextFolder {
    suite::TempDir dir;
    explicit TextFolder(const std::string& text) { suite::writeFile(dir.file("strstr_VORNAX.TXT"), text); }
    // The program looks for its text in the working directory, so workDir is what connects a run
    // to this folder. A null typed means no standard input data, while a pointer to an empty
    // string means input that ends at once.
    suite::RunResult run(std::vector<std::string> args, const std::string* typed = nullptr) const
    {
        suite::RunOptions o;
        o.args = std::move(args);
        o.workDir = dir.path();
        if (typed)
            o.stdinData = *typed;
        else
            o.stdinFromDevNull = true;
        return suite::runProgram("strstr_VORNAX", o);
    }
};

// The generated text as the program sees it after zeroing carriage returns.
std::string asLoaded(std::string text)
{
    // Replaces bytes in place, so the size stays that of the file and matches the byte counts in
    // the report. "ab\r\n" becomes "ab", a zero byte and a line feed, and the zero is where the
    // zero-terminated searchers stop.
    for (char& c : text)
        if (c == '\r')
            c = '\0';
    return text;
}

const std::string& smallText()
{
    // Built at the first call and shared by the tests that use it afterwards. The arguments are
    // fixed, so all of them see the same bytes.
    static const std::string text = vornax::generateText(vornax::kMinGeneratedSize, 3).bytes;
    return text;
}

// Stands for a decimal number in a line template.
const std::string N = "\x01";

// Whether the line is the template with a number at each N; the numbers go
// to *numbers.
bool fits(const std::string& line, const std::string& tmpl, std::vector<uint64_t>* numbers = nullptr)
{
    // i walks the line while the loop walks the template. A marker takes a whole run of digits,
    // another character takes one equal byte. With N + "/" + N the line "12/7" yields 12 and 7.
    size_t i = 0;
    for (char t : tmpl) {
        if (t == N[0]) {
            const size_t start = i;
            uint64_t value = 0;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9')
                value = value * 10 + uint64_t(line[i++] - '0');
            // A number needs at least one digit, so "/7" does not fit that template.
            if (i == start)
                return false;
            // Numbers are stored as they are read, before the rest of the line is known to fit.
            // After a false result the vector can hold the first ones, so callers check the result
            // or the count.
            if (numbers)
                numbers->push_back(value);
        } else if (i >= line.size() || line[i++] != t) {
            return false;
        }
    }
    // Characters left over in the line mean no fit: "5% more" is not N + "%".
    return i == line.size();
}

// Built from N, so it must stay below it: objects of one source file are initialised in the order
// of their definitions.
const std::string kSkipLine = "Skip-Performance(bigger-the-better): " + N + "%, " + N + " skips/iterations";

// No text to load, whatever stands in its place: nothing, or a folder of its
// name (which opens for reading here, with no byte count to take).
TEST(VornaxProgram, EveryArgumentCountPrintsTheHeadingAndAMissingTextFails)
{
    suite::TempDir empty;
    suite::TempDir withFolder;
    ASSERT_EQ(mkdir(withFolder.file("strstr_VORNAX.TXT").c_str(), 0755), 0);
    for (const suite::TempDir* dir : {&empty, &withFolder}) {
        // The counts run through the keyboard test, the tests chosen by one, two or three
        // arguments, and a count beyond these. The heading comes first and the missing text stops
        // each of them with exit code 1.
        for (size_t count : {0u, 1u, 2u, 3u, 5u}) {
            suite::RunOptions o;
            o.args.assign(count, "go");
            o.workDir = dir->path();
            o.stdinFromDevNull = true;
            const suite::RunResult r = suite::runProgram("strstr_VORNAX", o);
            EXPECT_EQ(r.exitCode, 1) << dir->path() << " " << count;
            const auto lines = linesOf(r.out);
            expectHeading(lines);
            // The heading and one message make the whole output, so no test may have started.
            ASSERT_EQ(lines.size(), kHeadingLines + 1) << r.out;
            EXPECT_EQ(lines[kHeadingLines], "strstr_VORNAX: Can't open 'strstr_VORNAX.TXT' file.");
        }
    }
}

TEST(VornaxProgram, FiveOrMoreArgumentsOnlyLoadTheText)
{
    const TextFolder folder("some text\r\n");
    // The program name counts as an argument in the test's title: four arguments after it make
    // five. Such a run loads the text, prints the heading and ends with 0.
    for (size_t count : {4u, 7u}) {
        const suite::RunResult r = folder.run(std::vector<std::string>(count, "x"));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(linesOf(r.out).size(), kHeadingLines);
    }
}

TEST(VornaxProgram, AFileTooBigForTheBufferIsRefused)
{
    suite::TempDir dir;
    const std::string path = dir.file("strstr_VORNAX.TXT");
    suite::writeFile(path, "");
    // truncate extends the empty file to this length without the test having to write the data.
    // 230686720 is 220 * 1024 * 1024, one byte more than the message below allows.
    ASSERT_EQ(truncate(path.c_str(), 230686720), 0);
    suite::RunOptions o;
    o.workDir = dir.path();
    o.args = {"go"};
    const suite::RunResult r = suite::runProgram("strstr_VORNAX", o);
    EXPECT_EQ(r.exitCode, 1);
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), kHeadingLines + 1);
    EXPECT_EQ(lines.back(), "strstr_VORNAX: 'strstr_VORNAX.TXT' has 230686720 bytes; at most 230686719 fit the text buffer.");
}

// The order is that of the report. The keyboard tests also pick labels by position: 3 is BNDM_32,
// 10 is Boyer_Moore_Flensburg and 11 is Two-Way, so a new or moved label means changing those
// indexes.
const char* const kKeyboardLabels[] = {
    "Velantis_Quadruplet_7orvo",    "Velantis_Quadruplet_7",        "Velantis_Quadruplet_7Veskar",
    "BNDM_32",                      "Velantis_Quadruplet_7pellor",  "Velantis_Quadruplet_7brask",
    "Velantis_Quadruplet_7Corvane", "Velantis_Quadruplet_7Tambrel", "Velantis_Quadruplet_7Quessarin",
    "Velantis_Quadruplet_7Quessarin_x64", "Boyer_Moore_Flensburg",  "Two-Way",
};

// Checks the keyboard test's whole report; returns the skip lines each
// searcher printed.
std::vector<size_t> checkKeyboardReport(const suite::RunResult& r, size_t patternLength, size_t textLength,
                                        int64_t hits)
{
    std::vector<size_t> skipLines;
    EXPECT_EQ(r.exitCode, 0);
    const auto lines = linesOf(r.out);
    expectHeading(lines);
    size_t i = kHeadingLines;
    // Moves on by one line even after a mismatch, so a single wrong line does not shift the rest
    // of the comparison. The bound is tested again with if because EXPECT_LT does not stop the
    // function.
    auto expectLine = [&](const std::string& wanted) {
        EXPECT_LT(i, lines.size());
        if (i < lines.size()) {
            EXPECT_EQ(lines[i], wanted) << "line " << i;
        }
        ++i;
    };
    expectLine("");
    expectLine("Last 6 lines of 'ZUNO.TXT' file 197 MB (206,908,949 bytes):");
    for (const char* line : vornax::Closing_Lines)
        expectLine(line);
    expectLine("");
    expectLine("Last 3 lines of 'hs_alt_HuRef_chr1.fa' file 212 MB (222,610,477 bytes):");
    for (const char* line : vornax::Dna_Closing_Lines)
        expectLine(line);
    expectLine("");
    // The prompt has no line feed; the first searcher's blank line ends it.
    expectLine("Input Pattern(up to 19+2000 chars): ");
    for (const char* label : kKeyboardLabels) {
        expectLine("Doing Search for Pattern(" + std::to_string(patternLength) + "bytes) into String(" +
                   std::to_string(textLength) + "bytes) as-one-line ...");
        size_t skips = 0;
        // The number of skip lines depends on the pattern and the searcher, so they are counted
        // rather than expected. The first line of another form ends the loop.
        while (i < lines.size() && fits(lines[i], kSkipLine))
            ++skips, ++i;
        skipLines.push_back(skips);
        std::vector<uint64_t> numbers;
        EXPECT_TRUE(i < lines.size() &&
                    fits(lines[i], std::string(label) + "_hits/" + label + "_clocks: " + N + "/" + N, &numbers))
            << (i < lines.size() ? lines[i] : "(end)");
        // Two numbers are present only if the line got as far as its clocks. Otherwise the failure
        // is already reported above, and indexing would go out of range.
        if (numbers.size() == 2) {
            EXPECT_EQ(int64_t(numbers[0]), hits) << label;
            // The clocks are what the next line's KB/clock is divided by, so 0 must not be
            // reported.
            EXPECT_GE(numbers[1], 1u) << label;
        }
        ++i;
        EXPECT_TRUE(i < lines.size() && fits(lines[i], std::string(label) + " performance: " + N + "KB/clock")) << label;
        ++i;
        // label is a copy of the pointer in the table, so comparing pointers finds the last entry.
        // No blank line follows that one.
        if (label != kKeyboardLabels[11])
            expectLine("");
    }
    // Equality shows that nothing is printed after the last searcher. If lines were missing, i
    // would be larger than the size.
    EXPECT_EQ(i, lines.size());
    return skipLines;
}

TEST(VornaxProgram, KeyboardTestReportsEverySearcherWithTheReferencesHits)
{
    const TextFolder folder(smallText());
    const std::string loaded = asLoaded(smallText());
    // The lengths are 16, 3, 12 and 23. "the" is the only pattern below 4 bytes, the length from
    // which the Velantis members print skip lines.
    for (const std::string pattern : {"ideas and vision", "the", "AAGGCATGGAGT", "no such phrase anywhere"}) {
        // Both endings must give the same pattern length in the report. A carriage return kept in
        // the pattern would make it one byte longer and change the hits.
        for (const std::string ending : {"\n", "\r\n"}) {
            const std::string typed = pattern + ending + "ignored second line\n";
            const suite::RunResult r = folder.run({}, &typed);
            const auto skips = checkKeyboardReport(r, pattern.size(), loaded.size(), naiveCount(loaded, pattern));
            // The size makes the index tests below meaningful. For "the", entries 3, 10 and 11
            // print 16 lines and the other nine print none; for the longer patterns all twelve
            // print 16.
            ASSERT_EQ(skips.size(), 12u);
            // Every run of every searcher takes a table path here.
            for (size_t s = 0; s < skips.size(); ++s)
                EXPECT_EQ(skips[s], pattern.size() >= 4 || s == 3 || s >= 10 ? 16u : 0u)
                    << pattern << " " << kKeyboardLabels[s];
        }
    }
}

TEST(VornaxProgram, KeyboardTestCutsALongLineAt2019Bytes)
{
    std::string piece;
    // The numbers vary from word to word, so the piece is not one short group repeated. The loop
    // may overshoot, and resize then cuts the last word to reach exactly 2019 bytes.
    for (size_t k = 0; piece.size() < 2019; ++k)
        piece += "word" + std::to_string(k * 7919 % 1000) + ' ';
    piece.resize(2019);
    const TextFolder folder(smallText() + piece + "\r\n");
    // The tail is typed but is not in the file. If it stayed in the pattern, both the length in
    // the report and the hit count would differ from what is checked.
    const std::string typed = piece + "tail beyond the cut\n";
    const suite::RunResult r = folder.run({}, &typed);
    const std::string loaded = asLoaded(smallText() + piece + "\r\n");
    checkKeyboardReport(r, 2019, loaded.size(), naiveCount(loaded, piece));
}

TEST(VornaxProgram, KeyboardTestWithoutAPatternFails)
{
    const TextFolder folder(smallText());
    // Four ways to arrive at an empty pattern: no input, input that ends at once, and a line with
    // nothing before its LF or CRLF. Each must fail rather than search for nothing.
    struct Case {
        const char* name;
        bool devNull;
        std::string typed;
    } const cases[] = {{"no standard input", true, ""}, {"end of input", false, ""},
                       {"empty line", false, "\n"}, {"empty CRLF line", false, "\r\n"}};
    for (const Case& c : cases) {
        suite::RunOptions o;
        o.workDir = folder.dir.path();
        o.stdinFromDevNull = c.devNull;
        o.stdinData = c.typed;
        const suite::RunResult r = suite::runProgram("strstr_VORNAX", o);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        // The text is present and loads, so the absence of this line shows that the run stopped at
        // the pattern, before the first searcher.
        EXPECT_EQ(r.out.find("Doing Search"), std::string::npos) << c.name;
        EXPECT_NE(r.out.find("nothing to search for"), std::string::npos) << c.name;
    }
}

// The timing lines are the benchmark's result: a run that cannot deliver
// them fails, also where it would end with 0.
TEST(VornaxProgram, LostReportFails)
{
    const TextFolder folder(smallText());
    // One argument runs the line-by-line test; four print no more than the heading. The second
    // case checks that losing even this short output changes an exit code that would be 0.
    for (size_t count : {1u, 4u}) {
        SCOPED_TRACE(count);
        suite::expectLostReportFails("strstr_VORNAX", folder.dir, std::vector<std::string>(count, "go"));
    }
}

// Report order for the line-by-line test. The last label is the name of the counting searcher,
// though the first-hit form runs under it.
const char* const kDumboLabels[] = {
    "strstr_Microsoft",        "strstr_GNU_C_Library",  "Velantis_Doublet",
    "Velantis_Quadruplet",     "Velantis_Quadruplet_6pp", "Velantis_Quadruplet_7",
    "Velantis_Quadruplet_8Triplet", "Velantis_Tovin_8Triplet", "BNDM_32",
    "Velantis_Quadruplet_7Tambrel",
};

TEST(VornaxProgram, LineByLineTestCountsWhatTheReferenceCounts)
{
    const TextFolder folder(smallText());
    const std::string loaded = asLoaded(smallText());
    // The text of the argument does not matter, only how many there are: one selects this test.
    const suite::RunResult r = folder.run({"any"});
    ASSERT_EQ(r.exitCode, 0);
    const auto lines = linesOf(r.out);
    expectHeading(lines);
    size_t i = kHeadingLines;
    EXPECT_EQ(lines[i++], "");
    EXPECT_EQ(lines[i++], "DUMBO 8x2 ...");
    for (const char* pattern : vornax::Dumbo_Patterns) {
        // Expected lines, hits and walked bytes come from a separate pass over the same zeroed
        // text. They are worked out once per pattern and must hold for all ten searchers.
        const vornax::LinePassCounts want = referenceLinePass(loaded, pattern);
        EXPECT_EQ(lines[i++], "");
        EXPECT_EQ(lines[i++], "Searching for Pattern('" + std::string(pattern) + "'," +
                                  std::to_string(std::strlen(pattern)) + "bytes) into String(" +
                                  std::to_string(loaded.size()) + "bytes) line-by-line ...");
        EXPECT_EQ(lines[i++], "");
        for (const char* label : kDumboLabels) {
            // Only Tambrel's first-hit form reports, for long lines without
            // a match.
            while (i < lines.size() && fits(lines[i], kSkipLine))
                ++i;
            // Four lines are read below, i to i + 3, so the last of them must exist.
            ASSERT_LT(i + 3, lines.size());
            EXPECT_EQ(lines[i++], "LinesEncountered: " + std::to_string(want.lines)) << label;
            // The hit count is written into the template as plain digits and must match exactly.
            // Only the clocks, which differ from run to run, are left open.
            EXPECT_TRUE(fits(lines[i++], std::string(label) + "_hits/" + label + "_clocks: " +
                                             std::to_string(want.hits) + "/" + N))
                << label << " " << pattern << ": " << lines[i - 1];
            EXPECT_TRUE(fits(lines[i++], std::string(label) + " performance: " + N + "KB/clock")) << label;
            EXPECT_EQ(lines[i++], "StrnglenTRAVERSED: " + std::to_string(want.walked) + " bytes") << label;
        }
    }
    EXPECT_EQ(i, lines.size());
}

// Describes one block of the report: for each label in order, the patterns in order. name is
// printed as it stands in the block's lines, so "6x2" must match the program's spelling.
struct TableExpectation {
    std::string name;
    std::vector<std::string> patterns;
    std::vector<std::string> labels;
    // How many times a searcher runs over one pattern, since each of these runs prints one skip
    // line.
    size_t skipLinesPerPattern;
};

// Walks one table test's report; checks every hit count and that each total
// line sums the skip lines printed for that searcher.
void checkTableTest(const std::vector<std::string>& lines, size_t& i, const TableExpectation& test,
                    const std::string& loaded)
{
    // i belongs to the caller and moves through the block, so the next block is checked from where
    // this one ended. A failed ASSERT returns at once and leaves it in the middle.
    for (const std::string& label : test.labels) {
        SCOPED_TRACE(test.name + " " + label);
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i++], "");
        EXPECT_EQ(lines[i++], "Doing Search for " + test.name + " Patterns into String(" +
                                  std::to_string(loaded.size()) + "bytes) as-one-line ...");
        // Starting from 0 for each label means the program has to reset its own totals between
        // searchers as well.
        uint64_t percentSum = 0, skipSum = 0;
        size_t skipLines = 0;
        for (const std::string& pattern : test.patterns) {
            std::vector<uint64_t> numbers;
            while (i < lines.size() && fits(lines[i], kSkipLine, &numbers)) {
                percentSum += numbers[0];
                skipSum += numbers[1];
                // fits appends to the vector. Without the clear, indexes 0 and 1 would keep giving
                // the first line's numbers and the sums would be wrong.
                numbers.clear();
                ++skipLines;
                ++i;
            }
            ASSERT_LT(i, lines.size());
            EXPECT_TRUE(fits(lines[i++], "Found ('" + pattern + "') " + std::to_string(naiveCount(loaded, pattern)) +
                                             " time(s), " + label + " performance: " + N + "KB/clock"))
                << lines[i - 1];
        }
        // For the 6x2 block this is 16 * 12 = 192 lines per searcher. The total is compared, not
        // the share of each pattern.
        EXPECT_EQ(skipLines, test.skipLinesPerPattern * test.patterns.size());
        ASSERT_LT(i + 1, lines.size());
        EXPECT_TRUE(fits(lines[i++], label + " " + test.name + " i.e. average performance: " + N + "KB/clock"))
            << lines[i - 1];
        // The total adds up the percentages as printed, already cut to whole numbers. Lines of
        // 333% with 300 skips and 50% with 20 give 383/320, not a ratio worked out anew.
        EXPECT_EQ(lines[i++], label + " " + test.name + " total Skip-Performance/Iterations: " +
                                  std::to_string(percentSum) + "/" + std::to_string(skipSum));
    }
}

// Takes count entries from index first; the range must lie inside the table, as nothing here
// checks it. With 4 and 12 it takes entries 4 to 15 and leaves out the first four.
std::vector<std::string> tableOf(const char* const* table, size_t first, size_t count)
{
    return std::vector<std::string>(table + first, table + first + count);
}

TEST(VornaxProgram, TableTestsReportTheReferencesHitsAndTheirSkipSums)
{
    const TextFolder folder(smallText());
    const std::string loaded = asLoaded(smallText());
    // Two arguments run three blocks in one process: 6x2, 25 and 52. They are checked in that
    // order with one shared index.
    const suite::RunResult r = folder.run({"go", "go"});
    ASSERT_EQ(r.exitCode, 0);
    const auto lines = linesOf(r.out);
    expectHeading(lines);
    size_t i = kHeadingLines;
    // Every run of these tests prints a skip line; a pattern's line comes
    // from the last pass only, after 16 (64 in the 25 test) runs of it.
    checkTableTest(lines, i,
                   {"6x2", tableOf(vornax::Dumbo_Patterns, 4, 12),
                    {"Velantis_Quadruplet_7orvo", "Velantis_Quadruplet_7", "BNDM_32", "Velantis_Quadruplet_7pellor",
                     "Velantis_Quadruplet_7brask", "Velantis_Quadruplet_7Corvane", "Boyer_Moore_Flensburg",
                     "Velantis_Quadruplet_7Tambrel", "Brute_Force_Dummy"},
                    16},
                   loaded);
    // This block expects 64 lines per pattern where its neighbours expect 16, and it prints the
    // label "BNDM" without a width.
    checkTableTest(lines, i,
                   {"25", tableOf(vornax::Patterns_25, 0, vornax::kPatterns25Count),
                    {"Velantis_Quadruplet_7orvo", "Velantis_Quadruplet_7Veskar", "BNDM", "Velantis_Quadruplet_7Corvane",
                     "Velantis_Quadruplet_7Tambrel", "Velantis_Quadruplet_7Quessarin",
                     "Velantis_Quadruplet_7Quessarin_x64"},
                    64},
                   loaded);
    checkTableTest(lines, i,
                   {"52", tableOf(vornax::Patterns_52, 0, vornax::kPatterns52Count),
                    {"Velantis_Quadruplet_7orvo", "Velantis_Quadruplet_7", "Velantis_Quadruplet_7pellor",
                     "Velantis_Quadruplet_7brask", "Velantis_Quadruplet_7Corvane", "Boyer_Moore_Flensburg",
                     "Velantis_Quadruplet_7Tambrel", "Brute_Force_Dummy"},
                    16},
                   loaded);
    // The 52 block must be the end of the output.
    EXPECT_EQ(i, lines.size());
}

TEST(VornaxProgram, Test49ReportsTheReferencesHits)
{
    const TextFolder folder(smallText());
    const std::string loaded = asLoaded(smallText());
    // Three arguments run the 49 test alone, so its block follows the heading directly and must
    // also end the report.
    const suite::RunResult r = folder.run({"go", "go", "go"});
    ASSERT_EQ(r.exitCode, 0);
    const auto lines = linesOf(r.out);
    expectHeading(lines);
    size_t i = kHeadingLines;
    checkTableTest(lines, i,
                   {"49", tableOf(vornax::Patterns_49, 0, vornax::kPatterns49Count),
                    {"Velantis_Quadruplet_7Veskarx64", "BNDM_64", "Velantis_Quadruplet_7Corvane",
                     "Velantis_Quadruplet_7Quessarin"},
                    16},
                   loaded);
    EXPECT_EQ(i, lines.size());
}

TEST(VornaxProgram, AnEmptyTextRunsEveryTest)
{
    const TextFolder folder("");
    const std::string typed = "pattern\n";
    const suite::RunResult keyboard = folder.run({}, &typed);
    // 7 is the length of "pattern"; the text has 0 bytes and so 0 hits. The returned skip-line
    // counts are left unchecked.
    checkKeyboardReport(keyboard, 7, 0, 0);
    for (size_t count : {1u, 2u, 3u}) {
        const suite::RunResult r = folder.run(std::vector<std::string>(count, "go"));
        EXPECT_EQ(r.exitCode, 0) << count;
        // The other modes are checked only for a normal end and for a report that names a text of
        // 0 bytes.
        EXPECT_NE(r.out.find("String(0bytes)"), std::string::npos) << count;
    }
}

TEST(VornaxProgram, WithoutCarriageReturnsTheZeroTerminatedSearchersReadOn)
{
    // No zero byte ends the first line, so strstr_Microsoft credits it with
    // the next line's "an"; the length-bound searchers do not.
    const TextFolder folder("x\nan\n");
    const suite::RunResult r = folder.run({"go"});
    ASSERT_EQ(r.exitCode, 0);
    const std::string first = "Searching for Pattern('an',2bytes) into String(5bytes) line-by-line ...";
    const size_t at = r.out.find(first);
    ASSERT_NE(at, std::string::npos);
    const auto lines = linesOf(r.out.substr(at));
    ASSERT_GT(lines.size(), 14u);
    // The line "x" is credited with the "an" after it, and the line "an" with its own, which makes
    // 2.
    EXPECT_TRUE(fits(lines[3], "strstr_Microsoft_hits/strstr_Microsoft_clocks: 2/" + N)) << lines[3];
    EXPECT_EQ(lines[5], "StrnglenTRAVERSED: 2 bytes");
    EXPECT_TRUE(fits(lines[11], "Velantis_Doublet_hits/Velantis_Doublet_clocks: 1/" + N)) << lines[11];
    EXPECT_EQ(lines[13], "StrnglenTRAVERSED: 1 bytes");
}

} // namespace
