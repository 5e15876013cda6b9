// The driver's pieces without the program around them: the timing
// arithmetic, the line pass, the carriage-return pass and loading the file.

#include "search/driver/line_pass.h"
#include "search/driver/report_arithmetic.h"
#include "search/driver/text_file.h"
#include "search/searchers.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using vornax::Byte;

TEST(ReportArithmetic, ElapsedIsTheSignedDifferencePlusOne)
{
    // The result is end minus start plus one: 350 - 100 + 1 is 251, and equal readings give 1, so
    // it can serve as a divisor.
    EXPECT_EQ(vornax::elapsedClocks(100, 100), 1.0);
    EXPECT_EQ(vornax::elapsedClocks(100, 350), 251.0);
    // The 32-bit clock wraps; the difference is still the elapsed time.
    EXPECT_EQ(vornax::elapsedClocks(INT32_MAX, INT32_MIN), 2.0);
}

TEST(ReportArithmetic, ClocksPerRunNeverReachZero)
{
    // The second argument is a shift: the clocks are divided by that power of two, rounded down,
    // and one is added. 160 >> 4 is 10 and gives 11, while 63 >> 6 is 0 and still gives 1.
    EXPECT_EQ(vornax::clocksPerRun(1.0, 4), 1);
    EXPECT_EQ(vornax::clocksPerRun(160.0, 4), 11);
    EXPECT_EQ(vornax::clocksPerRun(63.0, 6), 1);
    EXPECT_EQ(vornax::clocksPerRun(64.0, 5), 3);
    EXPECT_EQ(vornax::clocksOfOneRun(1.0), 1);
    EXPECT_EQ(vornax::clocksOfOneRun(42.9), 42);
}

TEST(ReportArithmetic, SpeedsAreIntegerKilobytesPerClock)
{
    EXPECT_EQ(vornax::kbPerClock(206908949, 100), 2020u); // 2069089 / 1024
    EXPECT_EQ(vornax::kbPerClock(1023, 1), 0u);
    EXPECT_EQ(vornax::kbPerClock(0, 1), 0u);
    // (n * F) / ((E >> s) + 1) >> 10, in 64 bits: n * 52 passes 2^32.
    EXPECT_EQ(vornax::averageKbPerClock(206908949, 52, 1000.0, 4), uint32_t(206908949ull * 52 / 63 >> 10));
    // 1000 * 16 over 1 clock is 16000, and 16000 >> 10 drops the fraction of 15.6.
    EXPECT_EQ(vornax::averageKbPerClock(1000, 16, 1.0, 4), 15u);
}

std::string zeroed(std::string s)
{
    vornax::zeroCarriageReturns(reinterpret_cast<Byte*>(s.data()), s.size());
    return s;
}

TEST(CarriageReturns, OnlyByte13BecomesZero)
{
    // The explicit length of 8 is needed because the expected text holds zeros, at which a plain
    // literal would end.
    EXPECT_EQ(zeroed("ab\r\ncd\r\n"), std::string("ab\0\ncd\0\n", 8));
    EXPECT_EQ(zeroed("lf only\nlines\n"), "lf only\nlines\n");
    EXPECT_EQ(zeroed("\r\r"), std::string(2, '\0'));
}

vornax::LinePassCounts pass(const std::string& text, const std::string& pattern)
{
    // The zeros after the text are slack for a searcher that reads ahead; the length passed on
    // leaves them out, so they are not part of any line.
    const std::string buffer = text + std::string(64, '\0');
    return vornax::linePass(reinterpret_cast<const Byte*>(buffer.data()), int32_t(text.size()),
                            reinterpret_cast<const Byte*>(pattern.c_str()), uint32_t(pattern.size()),
                            vornax::Velantis_Doublet);
}

TEST(LinePass, CountsLinesHitsAndBytesWalked)
{
    struct Case {
        const char* name;
        std::string text, pattern;
        // A line with a hit adds the offset of its first hit to walked, a line without one adds
        // its whole length. In the first case the hits lie at 2 and 0 and the missed line has 5
        // bytes, its zero included.
        uint32_t lines, hits, walked;
    } const cases[] = {
        // The zero that replaced a carriage return belongs to the line.
        {"crlf lines", zeroed("xxto\r\nnone\r\nto to\r\n"), "to", 3, 2, 2 + 5 + 0},
        {"twice in a line counts once", "to to to\n", "to", 1, 1, 0},
        {"line shorter than the pattern", "a\nbb\n", "abc", 2, 0, 1 + 2},
        {"no final line feed", "ab\ncd", "cd", 2, 0, 2 + 1},
        {"empty text", "", "to", 1, 0, 0},
        {"one byte", "t", "to", 1, 0, 0},
    };
    // The pass takes the text's last byte as the end of the last line. In "ab\ncd" the second line
    // is therefore just "c", which gives no hit and one byte walked. A text of no bytes or one
    // byte still counts as one line.
    for (const Case& c : cases) {
        const vornax::LinePassCounts got = pass(c.text, c.pattern);
        EXPECT_EQ(got.lines, c.lines) << c.name;
        EXPECT_EQ(got.hits, c.hits) << c.name;
        EXPECT_EQ(got.walked, c.walked) << c.name;
    }
}

// Allocated with calloc so that everything after a loaded text starts out as zero, and released
// with free to match.
struct Buffer {
    std::unique_ptr<Byte, decltype(&std::free)> bytes{
        static_cast<Byte*>(std::calloc(vornax::kTextBufferSize + vornax::kTextSlack, 1)), &std::free};
};

TEST(LoadText, ReadsTheFileAndZeroesItsCarriageReturns)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("t.txt"), "one\r\ntwo\r\n");
    Buffer buffer;
    const vornax::LoadResult r = vornax::loadText(dir.file("t.txt").c_str(), buffer.bytes.get());
    ASSERT_EQ(r.status, vornax::LoadStatus::Loaded);
    EXPECT_EQ(r.length, 10);
    // Eleven bytes are compared for a text of ten, so the zero right after the text is checked
    // too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.bytes.get()), 11), std::string("one\0\ntwo\0\n\0", 11));
}

TEST(LoadText, RefusesAMissingFileAndOneTooBigForTheBuffer)
{
    suite::TempDir dir;
    Buffer buffer;
    EXPECT_EQ(vornax::loadText(dir.file("absent").c_str(), buffer.bytes.get()).status,
              vornax::LoadStatus::CannotOpen);
    // Sparse files: only their length matters here.
    for (off_t size : {off_t(vornax::kLongestText), off_t(vornax::kLongestText + 1)}) {
        const std::string path = dir.file("big" + std::to_string(size));
        suite::writeFile(path, "");
        // Growing the empty file gives it the wanted length without writing its data.
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        const vornax::LoadResult r = vornax::loadText(path.c_str(), buffer.bytes.get());
        if (size > off_t(vornax::kLongestText)) {
            EXPECT_EQ(r.status, vornax::LoadStatus::TooBig);
            EXPECT_EQ(r.fileLength, size);
        } else {
            // The largest text still leaves a zero byte and the slack after it.
            EXPECT_EQ(r.status, vornax::LoadStatus::Loaded);
            EXPECT_EQ(r.length, int32_t(size));
        }
    }
}

TEST(LoadText, ADirectoryIsAReadFailureNotAnEmptyText)
{
    suite::TempDir dir;
    Buffer buffer;
    const vornax::LoadResult r = vornax::loadText(dir.path().c_str(), buffer.bytes.get());
    // On some systems a directory can be opened and only the read fails, so either failure status
    // is accepted.
    EXPECT_NE(r.status, vornax::LoadStatus::Loaded);
}

} // namespace
