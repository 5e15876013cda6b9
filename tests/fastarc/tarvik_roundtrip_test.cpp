// Whole trees archived and restored byte for byte: every level, few and
// many workers, through standard input and output, and unbuffered.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

constexpr size_t kChunk = 65536;  // -K64

// Empty files, files of exactly 1, 2 and 3 chunks and one byte more, text,
// random and repetitive data, a deep path and awkward names.
void makeMixedTree(const std::string& root)
{
    makeFile(root + "/empty", "");
    makeFile(root + "/one byte", "x");
    makeFile(root + "/chunk1", suite::pseudoText(kChunk, 1));
    makeFile(root + "/chunk2", suite::pseudoRandomBytes(2 * kChunk, 2));
    makeFile(root + "/chunk3", suite::pseudoText(3 * kChunk, 3));
    makeFile(root + "/chunk3+1", suite::pseudoText(3 * kChunk + 1, 4));
    makeFile(root + "/zeros", std::string(200000, '\0'));
    std::string deep = root;
    for (int level = 0; level < 24; ++level)
        deep += "/d" + std::to_string(level);
    makeFile(deep + "/bottom", suite::pseudoText(1000, 5));
    makeFile(root + "/caf\xC3\xA9 na\xC3\xAFve/\xFF\xFE raw bytes", suite::pseudoText(3000, 6));
    makeFile(root + "/spaced dir/ lead and trail ", "spaces");
    makeFile(root + "/empty dir/sub/.hidden", "");
}

struct RoundTrip {
    suite::TempDir dir;
    std::string src() const { return dir.file("src"); }

    // Archives src with -r, restores it into a fresh folder, and returns
    // the archive.
    std::string run(const std::string& packFlags, const std::string& unpackFlags)
    {
        suite::RunResult r = tarvik(src(), {"-r" + packFlags, "*", "../a.tq"});
        EXPECT_EQ(r.exitCode, 0) << packFlags << r.err;
        const std::string out = dir.file("out" + packFlags + unpackFlags);
        mkdir(out.c_str(), 0777);
        r = tarvik(dir.path(), {"-d" + unpackFlags, "a.tq", out});
        EXPECT_EQ(r.exitCode, 0) << unpackFlags << r.err;
        EXPECT_EQ(readTree(out), readTree(src())) << packFlags << " / " << unpackFlags;
        std::string archive = readFile(dir.file("a.tq"));
        std::remove(dir.file("a.tq").c_str());
        return archive;
    }
};

} // namespace

TEST(TarvikRoundTrip, MixedTreeAtEveryLevelAndWorkerCount)
{
    RoundTrip t;
    makeMixedTree(t.src());
    for (const char* level : {"1", "2", "3"}) {
        std::string first;
        for (const char* threads : {"1", "8", "64"}) {
            const std::string archive =
                t.run(std::string("K64L") + level + "T" + threads, std::string("T") + threads);
            // The archive does not depend on the worker count.
            if (first.empty())
                first = archive;
            EXPECT_TRUE(archive == first) << "-L" << level << " -T" << threads << " differs from -T1 at byte "
                                          << std::mismatch(archive.begin(), archive.end(), first.begin(), first.end()).first - archive.begin();
        }
    }
}

TEST(TarvikRoundTrip, ThousandsOfSmallFiles)
{
    RoundTrip t;
    for (int i = 0; i < 2500; ++i)
        makeFile(t.src() + "/many/f" + std::to_string(i), suite::pseudoText(i % 300, i));
    // The archive and the names listed do not depend on the worker count.
    EXPECT_TRUE(t.run("L1T8", "T8") == t.run("L1T1", "T1"));
    t.run("L2T64", "T1");
    const suite::RunResult one = tarvik(t.src(), {"-rvT1", "*", "../v1.tq"});
    const suite::RunResult eight = tarvik(t.src(), {"-rvT8", "*", "../v8.tq"});
    EXPECT_EQ(eight.err, one.err);
    EXPECT_EQ(entries(readFile(t.dir.file("v8.tq"))).size(), 2502u);  // D many, 2500 F, U
}

TEST(TarvikRoundTrip, UnbufferedGivesTheSameArchiveAndFiles)
{
    RoundTrip t;
    makeMixedTree(t.src());
    const std::string buffered = t.run("K64L1T4", "T4");
    const std::string unbuffered = t.run("BK64L1T4", "BT4");
    EXPECT_TRUE(unbuffered == buffered);
    // A 70000-byte archive (one stored chunk of random bytes) goes out as a
    // block of 65536 and a padded block, and is cut back to 70000 at close.
    suite::TempDir dir;
    writeFile(dir.file("f"), suite::pseudoRandomBytes(69932, 9));
    ASSERT_EQ(tarvik(dir.path(), {"-BL1", "f", "b.tq"}).exitCode, 0);
    ASSERT_EQ(tarvik(dir.path(), {"-L1", "f", "p.tq"}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("b.tq")).size(), 70000u);
    EXPECT_TRUE(readFile(dir.file("b.tq")) == readFile(dir.file("p.tq")));

    // Unbuffered from standard input: the look-ahead read with the header
    // survives the second reservation.
    Invocation run;
    run.workDir = dir.path();
    run.args = {"-dBif", "."};
    run.stdinData = readFile(dir.file("b.tq"));
    const suite::RunResult r = tarvik(run);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readFile(dir.file("f")) == suite::pseudoRandomBytes(69932, 9));
}

TEST(TarvikRoundTrip, ThroughStandardInputAndOutput)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(3 * kChunk + 77, 12);
    // Stored under the name typed, from standard input, to standard output.
    Invocation pack;
    pack.workDir = dir.path();
    pack.args = {"-ioK64", "given name"};
    pack.stdinData = data;
    const suite::RunResult packed = tarvik(pack);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(entries(packed.out), (std::vector<std::string>{"F given name"}));

    // From standard input into a folder.
    Invocation unpack;
    unpack.workDir = dir.path();
    unpack.args = {"-di", "."};
    unpack.stdinData = packed.out;
    suite::RunResult r = tarvik(unpack);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("given name")), data);

    // Several files to standard output come out one after the other, and
    // no folder is made.
    writeFile(dir.file("a.tq"), ArchiveBuilder().dir("d").file("one").chunk(0, "first,").end().leave()
                                    .file("two").chunk(0, "second").end().str());
    r = tarvik(dir.path(), {"-do", "a.tq"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "first,second");
    EXPECT_EQ(r.err, kBanner);
    EXPECT_FALSE(suite::fileExists(dir.file("d")));
    unpack.args = {"-dio"};
    unpack.stdinData = packed.out;
    r = tarvik(unpack);
    EXPECT_EQ(r.out, data);

    // Standard input may be a file that was partly read before: what is
    // left of it is archived, and the file has not changed.
    writeFile(dir.file("input"), data);
    Invocation rest;
    rest.workDir = dir.path();
    rest.program = "/bin/sh";
    rest.args = {"-c", "{ dd bs=1000 count=1 of=/dev/null 2>/dev/null; exec \"$0\" -io rest; } < input",
                 suite::programPath("tarvik8")};
    r = tarvik(rest);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    writeFile(dir.file("rest.tq"), r.out);
    r = tarvik(dir.path(), {"-do", "rest.tq"});
    EXPECT_TRUE(r.out == data.substr(1000));
}

namespace {

// Reads the archive that tarvik8 writes into a FIFO: the header and the
// "F" record first, then, while tarvik8 is held in the write of the first
// chunk (one incompressible chunk is more than a pipe holds), changes the
// source, then reads on to the end. tarvik8 reads the second chunk only
// once the first is written, so every later read sees the change.
std::string readArchiveChangingSource(const std::string& fifo, size_t leadBytes,
                                      const std::function<void()>& change)
{
    const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot open the FIFO";
    std::string archive;
    char buffer[65536];
    while (archive.size() < leadBytes) {
        const ssize_t n = read(fd, buffer, leadBytes - archive.size());
        if (n <= 0)
            break;
        archive.append(buffer, static_cast<size_t>(n));
    }
    change();
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        archive.append(buffer, static_cast<size_t>(n));
    close(fd);
    return archive;
}

} // namespace

TEST(TarvikRoundTrip, AFileThatChangesWhileItIsReadIsNamedAndFailsTheRun)
{
    const std::string original = suite::pseudoRandomBytes(10 * kChunk, 9);
    const std::string appended = suite::pseudoRandomBytes(5000, 10);
    const std::string rewritten = suite::pseudoRandomBytes(1000, 11);
    std::string rewrittenFile = original;
    rewrittenFile.replace(3 * kChunk, rewritten.size(), rewritten);

    struct Case { const char* what; std::function<void(const std::string& path)> change; std::string read; };
    const Case cases[] = {
        {"unchanged", [](const std::string&) {}, original},
        {"cut short", [](const std::string& path) { EXPECT_EQ(truncate(path.c_str(), 100000), 0); },
         original.substr(0, 100000)},
        {"grown",
         [&](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
             EXPECT_EQ(write(fd, appended.data(), appended.size()), ssize_t(appended.size()));
             close(fd);
         },
         original + appended},
        // The same size, other bytes: the last change tells.
        {"rewritten",
         [&](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY);
             EXPECT_EQ(pwrite(fd, rewritten.data(), rewritten.size(), 3 * kChunk), ssize_t(rewritten.size()));
             close(fd);
         },
         rewrittenFile},
    };
    for (const Case& c : cases) {
        suite::TempDir dir;
        const std::string path = dir.file("big");
        writeFile(path, original);
        // A last change long ago, so that any write now shows.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        ASSERT_EQ(mkfifo(dir.file("a.fifo").c_str(), 0600), 0);
        std::string archive;
        std::thread reader([&] {
            archive = readArchiveChangingSource(dir.file("a.fifo"), 16 + 1 + 4 + 3 + 1, [&] { c.change(path); });
        });
        const suite::RunResult r = throughShell(dir.path(), "-oT1K64 big > a.fifo");
        reader.join();
        const bool changed = std::string(c.what) != "unchanged";
        EXPECT_EQ(r.exitCode, changed ? 1 : 0) << c.what;
        EXPECT_EQ(r.err, kBanner + (changed ? kClear + "tarvik: Source file 'big' changed while being read\n" : ""))
            << c.what;
        // What is stored is exactly what was read.
        writeFile(dir.file("a.tq"), archive);
        const suite::RunResult restored = tarvik(dir.path(), {"-do", "a.tq"});
        EXPECT_EQ(restored.exitCode, 0) << c.what;
        EXPECT_TRUE(restored.out == c.read) << c.what << ": " << restored.out.size() << " bytes";
    }
}
