// The keyboard test on the full-size generated text: every searcher's hits
// against the naive reference over the same 206,908,949 bytes.

#include "search/corpus/text_generator.h"
#include "tests/search/naive_search.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(FullSizeText, KeyboardTestCountsWhatTheReferenceCounts)
{
    suite::TempDir dir;
    std::string text = vornax::generateText(vornax::kFullGeneratedSize).bytes;
    suite::writeFile(dir.file("strstr_VORNAX.TXT"), text);
    // The driver's loader turns carriage returns into zeros, so the reference copy gets the same
    // change, but only after the file has been written with them intact.
    for (char& c : text)
        if (c == '\r')
            c = '\0';
    const std::string pattern = "and to make them available to as";
    const int64_t expected = vornax_test::naiveCount(text, pattern);
    // A pattern that never occurs would let searchers that find nothing pass.
    ASSERT_GT(expected, 0);

    suite::RunOptions o;
    o.workDir = dir.path();
    o.stdinData = pattern + "\n";
    o.timeoutMs = 300000;
    const suite::RunResult r = suite::runProgram("strstr_VORNAX", o);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("into String(206908949bytes)"), std::string::npos);
    std::istringstream lines(r.out);
    int reports = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("_clocks: ");
        if (at == std::string::npos)
            continue;
        ++reports;
        // The marker "_clocks: " is nine characters long, so the hit count starts right behind it.
        EXPECT_EQ(std::stoll(line.substr(at + 9)), expected) << line;
    }
    // Without this count, output that holds no report line at all would pass the loop above.
    EXPECT_EQ(reports, 12);
}

} // namespace
