// The -m benchmark's report lines. Each run takes its fixed 18 seconds of
// trials, so the runs go side by side.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <future>

using namespace tarvik_test;

namespace {

// "Compressed 100 bytes into 112 (112.0%) at 5.3 MiB/s": the fixed words
// around the numbers.
void expectReport(const std::string& err, const std::string& size, int threads)
{
    // The helper returns nothing because the ASSERT macros leave it with a plain return. A failure
    // in it therefore does not stop the calling test.
    const std::string using_ =
        "Using " + std::to_string(threads) + " threads/cores (change with -T flag). Please wait...\n";
    // The line is searched for, not expected at the start, because small files have a note printed
    // ahead of it.
    const size_t at = err.find(using_);
    ASSERT_NE(at, std::string::npos) << err;
    const std::string rest = err.substr(at + using_.size());
    const std::string compressed = "Compressed " + size + " bytes into ";
    ASSERT_EQ(rest.substr(0, compressed.size()), compressed) << rest;
    const size_t percent = rest.find("%) at ");
    const size_t line = rest.find(" MiB/s\n");
    ASSERT_NE(percent, std::string::npos);
    ASSERT_NE(line, std::string::npos);
    // " MiB/s\n" is 7 characters long, so this starts right after the first report line.
    const std::string decompressed = rest.substr(line + 7);
    ASSERT_EQ(decompressed.substr(0, 16), "Decompressed at ") << decompressed;
    EXPECT_EQ(decompressed.substr(decompressed.size() - 7), " MiB/s\n");
    // "Decompressed at " is 16 characters long. stod reads the number behind it and stops at the
    // blank before the unit.
    EXPECT_GT(std::stod(decompressed.substr(16)), 0.0);
}

} // namespace

TEST(TarvikBenchmark, ReportLinesForSmallAndOddSizes)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("hundred"), suite::pseudoText(100, 1));
    // One byte over a million shows both thousands separators and lies above the 262144 bytes
    // below which the note appears.
    suite::writeFile(dir.file("million"), suite::pseudoText(1000001, 2));
    suite::writeFile(dir.file("five"), "fives");
    // launch::async starts the run at once on its own thread; a deferred one would wait for get()
    // and the runs would follow one another. The arguments are copied because the caller's vector
    // is gone by then. The folder is taken by reference, which holds because it is declared before
    // the futures, and their destructors wait for the runs.
    auto run = [&](std::vector<std::string> args) {
        return std::async(std::launch::async, [&dir, args] { return tarvik(dir.path(), args); });
    };
    auto hundred = run({"-mT3", "hundred"});
    auto million = run({"-mL1T3", "million"});
    // With two -T values the first one counts: the report below must say 12 and not 3.
    auto first = run({"-mT12T3", "million"});
    auto five = run({"-m", "five"});

    const std::string note = "Note: File size should be at least 256 KiB for accurate results.\n";
    suite::RunResult r = hundred.get();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err.substr(0, note.size()), note);
    expectReport(r.err, "100", 3);

    r = million.get();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("Note:"), std::string::npos);
    expectReport(r.err, "1,000,001", 3);

    r = first.get();
    expectReport(r.err, "1,000,001", 12);

    // Fewer bytes than workers: one worker per byte, none with an empty slice.
    r = five.get();
    EXPECT_EQ(r.exitCode, 0);
    // No -T was given, yet the report must name 5 workers, the byte count of "fives". The note
    // about small files comes first here too and is skipped by the search in expectReport.
    expectReport(r.err, "5", 5);
}
