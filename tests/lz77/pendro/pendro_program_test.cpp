// pendro run as a user runs it: c or d, an input and an output file.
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
    for (const char* mode : {"c", "d"})
        for (const char* out : {"a", "./a", "hard"}) {
            const suite::RunResult r = run_pendro(dir, {mode, "a", out});
            EXPECT_EQ(r.exitCode, 1) << out;
            EXPECT_EQ(r.err, std::string(out) + ": the output would overwrite the input\n");
            EXPECT_TRUE(suite::readFile(dir.file("a")) == data);
        }
}

TEST(PendroProgram, FullDiskFailsAndLeavesNoOutput)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(400000, 4);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(run_pendro(dir, {"c", "in", "in.pd"}).exitCode, 0);
    const size_t packed = suite::readFile(dir.file("in.pd")).size();
    ASSERT_LT(packed + 1000, data.size());

    const suite::RunResult c = run_pendro(dir, {"c", "in", "small.pd"}, static_cast<int64_t>(packed / 2));
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_EQ(c.err, "small.pd: File too large\n");
    EXPECT_EQ(c.out, "");
    EXPECT_FALSE(suite::fileExists(dir.file("small.pd")));

    // The stream fits under the limit; the restored data does not.
    const suite::RunResult d = run_pendro(dir, {"d", "in.pd", "out"}, static_cast<int64_t>(packed + 1000));
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_EQ(d.err, "out: File too large\n");
    EXPECT_EQ(d.out, "");
    EXPECT_FALSE(suite::fileExists(dir.file("out")));
}

TEST(PendroProgram, DamagedStreams)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(100000, 5);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(run_pendro(dir, {"c", "in", "in.pd"}).exitCode, 0);
    const std::string packed = suite::readFile(dir.file("in.pd"));

    // Cut inside a literal run, and right after a match token's first byte.
    suite::writeFile(dir.file("cut.pd"), std::string("\x09" "abc", 4));
    suite::writeFile(dir.file("cut2.pd"), std::string("\x00" "a" "\x80", 3));
    for (const char* name : {"cut.pd", "cut2.pd"}) {
        const suite::RunResult r = run_pendro(dir, {"d", name, "out"});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_EQ(r.err, std::string(name) + ": the data ends inside a token; the file is truncated or damaged\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(suite::fileExists(dir.file("out")));
    }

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
