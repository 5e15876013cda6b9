// TORVY run as a user runs it: a file, optional block size and level, one
// report line.
#include "tests/lz77/torvy/torvy_test_util.h"
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kUsage[] = "usage: program <file name> [block size] [compression level]\n";

struct Report {
    int block_k = -1;
    long long bytes = -1;
    long long compressed = -1;
    float ratio = 0;
    float comp = 0;
    float uncomp = 0;
};

// Reads the report line and accepts it only when printing the values read
// back in the program's own format gives the very same line.
bool parse_report(const std::string& out, Report& r)
{
    if (sscanf(out.c_str(), "TORVY: [b %dK] bytes %lld -> %lld %f%%  comp %f MB/s  uncomp %f MB/s", &r.block_k,
               &r.bytes, &r.compressed, &r.ratio, &r.comp, &r.uncomp) != 6)
        return false;
    char line[256];
    snprintf(line, sizeof line, "TORVY: [b %dK] bytes %lld -> %lld %5.1f%%  comp %5.1f MB/s  uncomp %5.1f MB/s \n",
             r.block_k, r.bytes, r.compressed, static_cast<double>(r.ratio), static_cast<double>(r.comp),
             static_cast<double>(r.uncomp));
    return out == line;
}

// What the blocks of a file must compress to, from the codec itself.
long long expected_compressed(const std::string& data, size_t block, int level)
{
    torvy::init_code_tables();
    long long total = 0;
    for (size_t at = 0; at < data.size(); at += block)
        total += static_cast<long long>(torvy_test::compress(data.substr(at, block), level).size());
    return total;
}

suite::RunResult run_torvy(const suite::TempDir& dir, std::vector<std::string> args)
{
    suite::RunOptions o;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    return suite::runProgram("TORVY", o);
}

float expected_ratio(long long compressed, long long bytes)
{
    // As the report computes it, then rounded as it prints it.
    char buf[32];
    snprintf(buf, sizeof buf, "%.1f",
             static_cast<double>(static_cast<float>(compressed) / static_cast<float>(bytes) * 100.0f));
    return std::strtof(buf, nullptr);
}

} // namespace

TEST(TorvyProgram, ReportsExactSizesForEachBlockSize)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(8192, 11);
    suite::writeFile(dir.file("in.txt"), data);
    struct Case {
        std::vector<std::string> extra;
        int block_k;
        size_t block;
        int level;
    };
    const Case cases[] = {
        {{}, 4, 4096, 10},            // three blocks, the last one empty
        {{"65536"}, 64, 65536, 10},
        {{"1000"}, 0, 1000, 10},
        {{"4096", "0"}, 4, 4096, 0},
        {{"4096", "10"}, 4, 4096, 10},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"in.txt"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const suite::RunResult r = run_torvy(dir, args);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        Report rep;
        ASSERT_TRUE(parse_report(r.out, rep)) << r.out;
        EXPECT_EQ(rep.block_k, c.block_k);
        EXPECT_EQ(rep.bytes, 8192);
        EXPECT_EQ(rep.compressed, expected_compressed(data, c.block, c.level));
        EXPECT_EQ(rep.ratio, expected_ratio(rep.compressed, rep.bytes));
        EXPECT_GT(rep.comp, 0);
        EXPECT_GT(rep.uncomp, 0);
    }
}

TEST(TorvyProgram, EmptyFileReportsNotANumber)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("empty"), "");
    const suite::RunResult r = run_torvy(dir, {"empty"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("TORVY: [b 4K] bytes 0 -> 0   nan%  comp ", 0), 0u) << r.out;
    Report rep;
    EXPECT_TRUE(parse_report(r.out, rep)) << r.out;
}

TEST(TorvyProgram, UsageAndBadBlockSizesOrLevelsExitTwo)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in.txt"), "some text");
    const std::vector<std::vector<std::string>> cases = {
        {}, {"in.txt", "0"}, {"in.txt", "-4096"}, {"in.txt", "1073741825"}, {"in.txt", "lots"},
        {"in.txt", "4096", "abc"}, {"in.txt", "4096", ""}, {"in.txt", "4096", "-"}, {"in.txt", "4096", " x1"},
    };
    for (const auto& args : cases) {
        const suite::RunResult r = run_torvy(dir, args);
        std::string shown;
        for (const std::string& a : args)
            shown += "[" + a + "]";
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(r.out, kUsage) << shown;
    }
}

// Levels that are numbers, however written, still run.
TEST(TorvyProgram, LevelsThatAreNumbersRun)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(5000, 4);
    suite::writeFile(dir.file("in.txt"), data);
    const struct {
        const char* word;
        int level;
    } cases[] = {{"0", 0}, {" 3", 3}, {"+7", 7}, {"12x", 12}};
    for (const auto& c : cases) {
        const suite::RunResult r = run_torvy(dir, {"in.txt", "4096", c.word});
        ASSERT_EQ(r.exitCode, 0) << c.word << ": " << r.out;
        Report rep;
        ASSERT_TRUE(parse_report(r.out, rep)) << r.out;
        EXPECT_EQ(rep.compressed, expected_compressed(data, 4096, c.level)) << c.word;
    }
}

TEST(TorvyProgram, UnreadableFileExitsOne)
{
    suite::TempDir dir;
    const suite::RunResult missing = run_torvy(dir, {"nosuch.bin"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "can not open file nosuch.bin for binary read\n");

    // A folder opens but cannot be read; it must not loop waiting for its end.
    const suite::RunResult folder = run_torvy(dir, {"."});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.out, "can not read file .\n");
}

// The report line is the benchmark's result: a run that cannot deliver it
// fails, whatever it would have ended with. The input file must not take
// the place of a closed standard stream either.
TEST(TorvyProgram, LostReportFails)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in.txt"), suite::pseudoText(20000, 5));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"in.txt"}, {}}) {
        SCOPED_TRACE(args.empty() ? "usage" : args[0]);
        suite::expectLostReportFails("TORVY", dir, args);
    }
}
