// A full disk (the file-size limit): the message, a failing exit and no
// partial file left as if it were complete.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

std::string diskFull()
{
    return fatalLine("Disk full while writing destination file");
}

suite::RunResult limited(const std::string& dir, std::vector<std::string> args, int64_t limit)
{
    Invocation run;
    run.workDir = dir;
    run.args = std::move(args);
    run.fileSizeLimit = limit;
    return tarvik(run);
}

} // namespace

TEST(TarvikDiskFull, ArchivingStopsAndRemovesTheArchive)
{
    suite::TempDir dir;
    writeFile(dir.file("big"), suite::pseudoRandomBytes(1000000, 1));
    writeFile(dir.file("small"), "small");
    struct Case { const char* flags; int64_t limit; };
    // Unbuffered, the data of "small" fits but its padded last block does
    // not: the failure comes at close.
    for (const Case& c : {Case{"-T4", 300000}, Case{"-T1", 20}, Case{"-BT4", 300000}}) {
        const suite::RunResult r = limited(dir.path(), {c.flags, "big", "a.tq"}, c.limit);
        EXPECT_EQ(r.exitCode, 255) << c.flags;
        EXPECT_EQ(r.err, diskFull()) << c.flags;
        EXPECT_FALSE(suite::fileExists(dir.file("a.tq"))) << c.flags;
    }
    const suite::RunResult r = limited(dir.path(), {"-B", "small", "s.tq"}, 50000);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, diskFull());
    EXPECT_FALSE(suite::fileExists(dir.file("s.tq")));
}

TEST(TarvikDiskFull, RestoringStopsAndRemovesThePartialFile)
{
    suite::TempDir dir;
    writeFile(dir.file("big"), suite::pseudoText(1000000, 2));
    writeFile(dir.file("a small"), "small first");
    ASSERT_EQ(tarvik(dir.path(), {"-K64", "*", "a.tq"}).exitCode, 0);
    for (const char* flags : {"-d", "-dT1", "-dB"}) {
        const std::string out = dir.file(std::string("out") + flags);
        mkdir(out.c_str(), 0777);
        const suite::RunResult r = limited(dir.path(), {flags, "a.tq", out}, 300000);
        EXPECT_EQ(r.exitCode, 255) << flags;
        EXPECT_EQ(r.err, diskFull()) << flags;
        EXPECT_FALSE(suite::fileExists(out + "/big")) << flags;
        // A file restored completely before stays.
        EXPECT_EQ(readFile(out + "/a small"), "small first") << flags;
    }
}
