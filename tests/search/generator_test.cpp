// The generated text holds what the tests and the benchmark rely on, the
// same bytes for the same size and seed, and the tables have the lengths
// their tests are built around.

#include "search/corpus/closing_lines.h"
#include "search/corpus/pattern_tables.h"
#include "search/corpus/text_generator.h"
#include "tests/search/naive_search.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace vornax_test;

TEST(TextGenerator, TheSameSizeAndSeedGiveTheSameBytes)
{
    const auto a = vornax::generateText(100000, 5);
    EXPECT_EQ(a.bytes, vornax::generateText(100000, 5).bytes);
    // A generator that ignored its seed would pass the line above, so another seed must change the
    // bytes.
    EXPECT_NE(a.bytes, vornax::generateText(100000, 6).bytes);
    for (size_t size : {vornax::kMinGeneratedSize, size_t(100001), size_t(1234567)})
        EXPECT_EQ(vornax::generateText(size).bytes.size(), size);
    // The smallest size is a hard limit: one byte less throws instead of giving a text that lacks
    // some kind of line.
    EXPECT_THROW(vornax::generateText(vornax::kMinGeneratedSize - 1), std::invalid_argument);
}

TEST(TextGenerator, TheSmallestTextHoldsEveryKindOfLineAndByte)
{
    const vornax::GeneratedText t = vornax::generateText(vornax::kMinGeneratedSize);
    const std::string& s = t.bytes;
    // 960 and 961 are neighbours on purpose: the guard-page test treats 960 bytes as the longest
    // text for the short path of Velantis_Quadruplet_7Tambrel_first, so lines of both lengths
    // reach both sides of that limit.
    size_t lines960 = 0, lines961 = 0, longer = 0;
    for (size_t start = 0; start < s.size();) {
        const size_t lf = s.find('\n', start);
        ASSERT_NE(lf, std::string::npos);
        // A line feed at the very start of a line would make the next check look at the byte
        // before the line, or before the text.
        ASSERT_GT(lf, start);
        ASSERT_EQ(s[lf - 1], '\r') << "at " << lf;
        const size_t beforeLineFeed = lf - start; // carriage return included
        lines960 += beforeLineFeed == 960;
        lines961 += beforeLineFeed == 961;
        longer += beforeLineFeed > 961;
        start = lf + 1;
    }
    EXPECT_GT(lines960, 0u);
    EXPECT_GT(lines961, 0u);
    EXPECT_GT(longer, 0u);
    // The cast matters where char is signed, since there bytes from 128 up would compare as
    // negative.
    EXPECT_NE(std::find_if(s.begin(), s.end(), [](char c) { return (unsigned char)c >= 128; }), s.end());
    // With no zero in the generated text, the zeros seen by the searchers come only from replaced
    // carriage returns and from the slack.
    EXPECT_EQ(s.find('\0'), std::string::npos);
}

TEST(TextGenerator, TheTextEndsWithTheQuotedClosingAndDnaLines)
{
    const vornax::GeneratedText t = vornax::generateText(200000);
    std::string closing, dnaTail;
    for (const char* line : vornax::Closing_Lines)
        closing += std::string(line) + "\r\n";
    for (const char* line : vornax::Dna_Closing_Lines)
        dnaTail += std::string(line) + "\r\n";
    // The closing lines end exactly where the DNA part begins, so dnaOffset serves as their end.
    EXPECT_EQ(t.bytes.substr(t.dnaOffset - closing.size(), closing.size()), closing);
    EXPECT_EQ(t.bytes.substr(t.bytes.size() - dnaTail.size()), dnaTail);
    EXPECT_EQ(t.bytes.compare(t.dnaOffset, 1, ">"), 0);
    // The scan starts at the line feed that ends the '>' line, so the letters of that heading are
    // exempt; from there to the end of the text only the four bases and line ends may occur.
    EXPECT_EQ(t.bytes.find_first_not_of("ACGT\r\n", t.bytes.find('\n', t.dnaOffset)), std::string::npos);
    // The keyboard test prints these lines; their lengths with a line feed.
    const size_t lengths[] = {109, 109, 109, 103, 107, 36};
    for (size_t i = 0; i < vornax::kClosingLineCount; ++i) {
        EXPECT_EQ(std::strlen(vornax::Closing_Lines[i]) + 1, lengths[i]);
        // Each closing line is indented by exactly eleven spaces, which the lengths above include.
        EXPECT_EQ(std::string(vornax::Closing_Lines[i]).find_first_not_of(' '), 11u);
    }
}

TEST(TextGenerator, EveryTablePatternButTheNonsenseWordIsInTheSmallestText)
{
    const std::string text = vornax::generateText(vornax::kMinGeneratedSize).bytes;
    // Takes any table as a flat list of strings. Dumbo_Patterns has two patterns in a row, hence
    // the doubled count in its call.
    auto check = [&](const char* const* table, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // This word must stay absent from the text so that the tables also exercise a search
            // without a hit.
            if (std::string(table[i]) == "grmbl")
                EXPECT_EQ(naiveCount(text, table[i]), 0);
            else
                EXPECT_GT(naiveCount(text, table[i]), 0) << table[i];
        }
    };
    check(vornax::Dumbo_Patterns, vornax::kDumboRows * 2);
    check(vornax::Patterns_52, vornax::kPatterns52Count);
    check(vornax::Patterns_25, vornax::kPatterns25Count);
    check(vornax::Patterns_49, vornax::kPatterns49Count);
    // The corpus pieces are cut from the closing paragraph or the DNA lines.
    const std::string& paragraph = vornax::closingParagraph();
    std::string dna;
    for (const char* line : vornax::Dna_Closing_Lines)
        dna += line;
    // The DNA lines are joined without line ends, so this loop alone would accept a piece that
    // runs over two lines; the check of Patterns_49 above also wants each pattern unbroken in the
    // text.
    for (const char* p : vornax::Patterns_49)
        if (std::string(p) != "fastest fox with biggest strides") {
            EXPECT_TRUE(paragraph.find(p) != std::string::npos || dna.find(p) != std::string::npos) << p;
        }
}

TEST(TextGenerator, TablesHaveTheirLengths)
{
    const size_t lengths52[] = {4,  4,  4,  4,  4,  5,  5,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6,  6,
                                7,  7,  7,  7,  7,  8,  8,  8,  8,  8,  9,  9,  9,  10, 10, 11, 11, 12,
                                13, 14, 15, 16, 19, 19, 22, 23, 26, 29, 31, 33, 46, 70, 72, 175};
    // The expected lengths go by position, so a pattern that is added, dropped or moved needs the
    // same change in the list.
    for (size_t i = 0; i < vornax::kPatterns52Count; ++i)
        EXPECT_EQ(std::strlen(vornax::Patterns_52[i]), lengths52[i]) << vornax::Patterns_52[i];
    const size_t lengths25[] = {13, 15, 16, 16, 17, 18, 18, 18, 19, 19, 19, 21, 22,
                                23, 27, 32, 41, 43, 47, 32, 24, 19, 14, 12, 21};
    for (size_t i = 0; i < vornax::kPatterns25Count; ++i)
        EXPECT_EQ(std::strlen(vornax::Patterns_25[i]), lengths25[i]) << vornax::Patterns_25[i];
    for (size_t i = 0; i < vornax::kPatterns49Count; ++i) {
        // The table is ordered by length: entries 0 to 17 have 16 bytes, 18 to 26 have 32, 27 to
        // 39 have 48 and the rest 64.
        const size_t want = i < 18 ? 16 : i < 27 ? 32 : i < 40 ? 48 : 64;
        EXPECT_EQ(std::strlen(vornax::Patterns_49[i]), want) << vornax::Patterns_49[i];
    }
    size_t withName48 = 0, withName64 = 0;
    // Counts patterns, not occurrences, as each one adds at most 1. The ranges leave out the last
    // entries of the 48-byte and 64-byte groups.
    for (size_t i = 27; i < 38; ++i)
        withName48 += std::strstr(vornax::Patterns_49[i], "Zuno") != nullptr;
    for (size_t i = 40; i < 47; ++i)
        withName64 += std::strstr(vornax::Patterns_49[i], "Zuno") != nullptr;
    EXPECT_EQ(withName48, 4u);
    EXPECT_EQ(withName64, 2u);
}

TEST(TextGenerator, TheProgramWritesTheSameBytesAndRefusesBadSizes)
{
    suite::TempDir dir;
    suite::RunOptions o;
    o.workDir = dir.path();
    o.args = {"70000"};
    const suite::RunResult r = suite::runProgram("vornax_textgen", o);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Without a second argument the program writes to its default file name in the working
    // directory, with the seed that generateText uses by default.
    EXPECT_EQ(suite::readFile(dir.file("strstr_VORNAX.TXT")), vornax::generateText(70000).bytes);
    // One size is far too small, one is not a number, one is negative and one lies above the
    // full-size text's 206,908,949 bytes.
    for (const char* bad : {"100", "abc", "-5", "230686720"}) {
        o.args = {bad, dir.file("bad.txt")};
        const suite::RunResult refused = suite::runProgram("vornax_textgen", o);
        EXPECT_EQ(refused.exitCode, 1) << bad;
        EXPECT_NE(refused.err.find("Usage"), std::string::npos) << bad;
        // A refused size must be noticed before the output file is created, so no empty or partial
        // file is left behind.
        EXPECT_FALSE(suite::fileExists(dir.file("bad.txt"))) << bad;
    }
}

} // namespace
