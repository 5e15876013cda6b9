// pendro run as a user runs it: c or d, an input and an output file.
#include "tests/lz77/pendro/pendro_test_util.h"
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

const char kUsage[] = "To compress/decompress: pendro c/d input output\n";

suite::RunResult run_pendro(const suite::TempDir& dir, std::vector<std::string> args, int64_t size_limit = -1)
{
    suite::RunOptions o;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    o.fileSizeLimit = size_limit;
    return suite::runProgram("pendro", o);
}

// The final line, with the two sizes it must show.
void expect_final_line(const std::string& out, size_t in_size, size_t out_size)
{
    double seconds = -1;
    ASSERT_EQ(sscanf(out.c_str(), "%*d -> %*d in %lf sec", &seconds), 1) << out;
    char line[128];
    snprintf(line, sizeof line, "%zu -> %zu in %1.2f sec\n", in_size, out_size, seconds);
    EXPECT_EQ(out, line);
    EXPECT_GE(seconds, 0);
}

} // namespace

TEST(PendroProgram, RoundTripsByteForByte)
{
    suite::TempDir dir;
    const std::string random = suite::pseudoRandomBytes(1 << 20, 1);
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"empty", ""},
        {"one", "!"},
        {"random", random},
        {"text", suite::pseudoText(3 << 20, 2)},
        {"binary", suite::readFile(suite::programPath("pendro"))},
        {"runs", std::string(300000, 'a') + std::string(300000, '\0') + random.substr(0, 1000)},
    };
    for (const auto& [name, data] : samples) {
        suite::writeFile(dir.file(name), data);
        const suite::RunResult c = run_pendro(dir, {"c", name, name + ".pd"});
        ASSERT_EQ(c.exitCode, 0) << name << c.err;
        const std::string packed = suite::readFile(dir.file(name + ".pd"));
        expect_final_line(c.out, data.size(), packed.size());
        EXPECT_EQ(c.err, "");

        const suite::RunResult d = run_pendro(dir, {"d", name + ".pd", name + ".out"});
        ASSERT_EQ(d.exitCode, 0) << name << d.err;
        expect_final_line(d.out, packed.size(), data.size());
        EXPECT_TRUE(suite::readFile(dir.file(name + ".out")) == data) << name;
    }
    EXPECT_EQ(suite::readFile(dir.file("empty.pd")), "");
    EXPECT_LT(suite::readFile(dir.file("text.pd")).size(), (3u << 20) / 2);
}

TEST(PendroProgram, WrongArgumentsPrintTheUsage)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("a"), "abc");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"c", "a"}, {"c", "a", "b", "extra"}, {"x", "a", "b"}, {"", "a", "b"}}) {
        const suite::RunResult r = run_pendro(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, kUsage);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(suite::fileExists(dir.file("b")));
    // Only the mode's first character counts.
    EXPECT_EQ(run_pendro(dir, {"compress", "a", "b"}).exitCode, 0);
    EXPECT_EQ(run_pendro(dir, {"decompress", "b", "c"}).exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file("c")), "abc");
}

TEST(PendroProgram, FilesThatCannotBeOpened)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("a"), "abc");
    const suite::RunResult missing = run_pendro(dir, {"c", "nosuch", "out"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "nosuch: No such file or directory\n");
    EXPECT_FALSE(suite::fileExists(dir.file("out")));

    const suite::RunResult no_folder = run_pendro(dir, {"c", "a", "no/such/out"});
    EXPECT_EQ(no_folder.exitCode, 1);
    EXPECT_EQ(no_folder.err, "no/such/out: No such file or directory\n");

    // A folder opens but every read fails: an error, not an empty input.
    for (const char* mode : {"c", "d"}) {
        const suite::RunResult folder = run_pendro(dir, {mode, ".", "out"});
        EXPECT_EQ(folder.exitCode, 1) << mode;
        EXPECT_EQ(folder.err, ".: Is a directory\n") << mode;
        EXPECT_EQ(folder.out, "") << mode;
        EXPECT_FALSE(suite::fileExists(dir.file("out"))) << mode;
    }
}

TEST(PendroProgram, OutputThatIsTheInputIsRefused)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(5000, 3);
    suite::writeFile(dir.file("a"), data);
    ASSERT_EQ(link(dir.file("a").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(symlink("a", dir.file("soft").c_str()), 0);
    for (const char* mode : {"c", "d"})
        for (const char* out : {"a", "./a", "hard", "soft"}) {
            const suite::RunResult r = run_pendro(dir, {mode, "a", out});
            EXPECT_EQ(r.exitCode, 1) << out;
            EXPECT_EQ(r.err, std::string(out) + ": the output would overwrite the input\n");
            EXPECT_TRUE(suite::readFile(dir.file("a")) == data);
        }
}

// Whatever the output name stands for, a run that fails leaves it as it
// was: no partial output, an old file untouched, a link, device or FIFO
// never removed, no temporary file left beside it.
TEST(PendroProgram, FailedRunsLeaveTheOutputAsItWas)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(400000, 4);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(run_pendro(dir, {"c", "in", "in.pd"}).exitCode, 0);
    const std::string packed = suite::readFile(dir.file("in.pd"));
    ASSERT_LT(packed.size() + 1000, data.size());
    // Whole tokens whose bytes reach the output (fewer than a FIFO holds),
    // then a match from 16 MiB back, or a token cut short.
    const std::string head = packed.substr(0, 4000);
    size_t whole = 0;
    pendro_test::reference_decode(head, &whole);
    suite::writeFile(dir.file("far.pd"), head.substr(0, whole) + std::string("\xC0\xFF\xFF\xFF", 4));
    suite::writeFile(dir.file("cut.pd"), head.substr(0, whole) + std::string("\x09" "abc", 4));

    using K = suite::OutputKind;
    const std::string o = suite::OutputTarget::arg();
    const std::vector<K> all = {K::Missing, K::RegularFile, K::LinkToFile, K::Fifo};
    const std::vector<K> files = {K::Missing, K::RegularFile, K::LinkToFile};
    const std::vector<K> devices = {K::DeviceNode, K::LinkToDevice};
    const int64_t limit = static_cast<int64_t>(packed.size() / 2);
    suite::expectFailedRunsLeaveOutputs(
        "pendro", dir,
        {
            {"a match before the start", {"d", "far.pd", o}, all, "",
             "far.pd: a match reaches back before the start of the data; the file is damaged\n"},
            {"a token cut short", {"d", "cut.pd", o}, all, "",
             "cut.pd: the data ends inside a token; the file is truncated or damaged\n"},
            {"compressing past a file-size limit", {"c", "in", o}, files, "", o + ": File too large\n", limit},
            // The stream fits under the limit; the restored data does not.
            {"decompressing past a file-size limit", {"d", "in.pd", o}, files, "", o + ": File too large\n",
             static_cast<int64_t>(packed.size() + 1000)},
            {"compressing to a full device", {"c", "in", o}, devices, "", o + ": No space left on device\n"},
            {"decompressing to a full device", {"d", "in.pd", o}, devices, "", o + ": No space left on device\n"},
        });
}

TEST(PendroProgram, FinishedRunsWriteThroughLinksAndFifos)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(30000, 6);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(run_pendro(dir, {"c", "in", "in.pd"}).exitCode, 0);
    suite::expectFinishedRunsWriteThrough("pendro", dir, {"c", "in", suite::OutputTarget::arg()},
                                          suite::readFile(dir.file("in.pd")));
    suite::expectFinishedRunsWriteThrough("pendro", dir, {"d", "in.pd", suite::OutputTarget::arg()}, data);
}

TEST(PendroProgram, DamagedStreams)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(100000, 5);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(run_pendro(dir, {"c", "in", "in.pd"}).exitCode, 0);
    const std::string packed = suite::readFile(dir.file("in.pd"));

    const std::string cutShort = ": the data ends inside a token; the file is truncated or damaged\n";
    const std::string tooFar = ": a match reaches back before the start of the data; the file is damaged\n";
    const struct {
        const char* name;
        std::string stream;
        std::string message;
    } refused[] = {
        {"cut-run.pd", std::string("\x09" "abc", 4), cutShort},
        {"cut-match.pd", std::string("\x00" "a" "\x80", 3), cutShort},
        // A match in the very first token copies what was never written.
        {"first.pd", std::string("\x80\x00\x10", 3), tooFar},
        {"one-too-far.pd", std::string("\x01" "ab" "\x80\x00\x02", 6), tooFar},
        {"near.pd", std::string("\x01" "ab" "\x40\x02", 5), tooFar},
        {"far.pd", packed + std::string("\xC0\xFF\xFF\xFF", 4), tooFar},
    };
    for (const auto& c : refused) {
        suite::writeFile(dir.file(c.name), c.stream);
        const suite::RunResult r = run_pendro(dir, {"d", c.name, "out"});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err, c.name + c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(suite::fileExists(dir.file("out"))) << c.name;
    }
    // A match back to the very first byte is whole.
    suite::writeFile(dir.file("edge.pd"), std::string("\x01" "ab" "\x83\x00\x01", 6));
    const suite::RunResult edge = run_pendro(dir, {"d", "edge.pd", "out"});
    EXPECT_EQ(edge.exitCode, 0) << edge.err;
    EXPECT_EQ(suite::readFile(dir.file("out")), "ababab");

    // Truncations and flipped bytes anywhere: exit 0 or 1, never a crash
    // (the helper fails the test on a signal).
    for (size_t cut : {size_t{1}, packed.size() / 3, packed.size() - 1}) {
        suite::writeFile(dir.file("t.pd"), packed.substr(0, cut));
        const suite::RunResult r = run_pendro(dir, {"d", "t.pd", "t.out"});
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << cut;
    }
    std::string flipped = packed;
    for (size_t i = 0; i < flipped.size(); i += 101)
        flipped[i] = static_cast<char>(flipped[i] ^ 0xA5);
    suite::writeFile(dir.file("f.pd"), flipped);
    const suite::RunResult r = run_pendro(dir, {"d", "f.pd", "f.out"});
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1);
}

TEST(PendroProgram, WholeWindowBlocks)
{
    // Exactly one full block (then a read of nothing ends the run), and one
    // with a second block that repeats the first one's start from the window.
    suite::TempDir dir;
    const std::string block = suite::pseudoText(16u << 20, 8);
    for (const std::string& data : {block, block + block.substr(1, 3000)}) {
        suite::writeFile(dir.file("in"), data);
        const suite::RunResult c = run_pendro(dir, {"c", "in", "in.pd"});
        ASSERT_EQ(c.exitCode, 0) << c.err;
        const suite::RunResult d = run_pendro(dir, {"d", "in.pd", "out"});
        ASSERT_EQ(d.exitCode, 0) << d.err;
        expect_final_line(d.out, suite::readFile(dir.file("in.pd")).size(), data.size());
        EXPECT_TRUE(suite::readFile(dir.file("out")) == data);
    }
}

// A report that cannot be delivered fails the run; the output it belongs
// to is whole either way, and none of the report ends up inside it.
TEST(PendroProgram, LostStandardOutput)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(20000, 7));
    ASSERT_EQ(run_pendro(dir, {"c", "in", "in.pd"}).exitCode, 0);
    suite::expectUndeliveredReportFails("pendro", dir, {"c", "in", "out"}, "out", suite::readFile(dir.file("in.pd")));
}
