// -f replaces a file only with a complete one: a run that fails, or that is
// refused because its output is its input, leaves the old file as it was,
// and clean-up never removes what this run did not create.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

// A folder with a.txt, a large random file and t.tq, the user's only
// archive of a.txt.
struct Folder {
    suite::TempDir dir;
    Folder()
    {
        writeFile(dir.file("a.txt"), "hello\n");
        writeFile(dir.file("big"), suite::pseudoRandomBytes(1000000, 3));
        EXPECT_EQ(tarvik(dir.path(), {"a.txt", "t.tq"}).exitCode, 0);
    }
};

} // namespace

TEST(TarvikReplace, AFailedOrRefusedRunLeavesTheOldArchiveAsItWas)
{
    struct Case { std::vector<std::string> args; std::string shellLine; int64_t sizeLimit; std::string err; };
    const Case cases[] = {
        {{"-f", "t.tq", "t.tq"}, "", -1, fatalLine("Destination file 't.tq' is also the source - aborted")},
        {{"-f", "./sub/../t.tq", "t.tq"}, "", -1,
         fatalLine("Destination file 't.tq' is also the source - aborted")},
        {{"-f", "nosuch", "t.tq"}, "", -1, fatalLine("0 files found. Are you missing a search pattern such as '*'?")},
        {{}, "-if t.tq t.tq < t.tq", -1, fatalLine("Destination file 't.tq' is also the source - aborted")},
        {{"-fT1", "big", "t.tq"}, "", 300000, fatalLine("Disk full while writing destination file")},
        {{"-fBT4", "big", "t.tq"}, "", 300000, fatalLine("Disk full while writing destination file")},
        {{"big", "t.tq"}, "", -1, fatalLine("Destination file 't.tq' already exists")},
    };
    for (const Case& c : cases) {
        Folder f;
        mkdir(f.dir.file("sub").c_str(), 0777);
        const auto before = readTree(f.dir.path());
        suite::RunResult r;
        if (c.shellLine.empty()) {
            Invocation run;
            run.workDir = f.dir.path();
            run.args = c.args;
            run.fileSizeLimit = c.sizeLimit;
            r = tarvik(run);
        } else {
            r = throughShell(f.dir.path(), c.shellLine);
        }
        const std::string what = c.shellLine.empty() ? c.args[0] + " " + c.args[1] : c.shellLine;
        EXPECT_EQ(r.exitCode, 255) << what;
        EXPECT_EQ(r.err, c.err) << what;
        // Nothing changed and nothing left behind.
        EXPECT_TRUE(readTree(f.dir.path()) == before) << what;
    }
}

TEST(TarvikReplace, TheOldArchiveIsReplacedByACompleteOne)
{
    Folder f;
    ASSERT_EQ(tarvik(f.dir.path(), {"big", "fresh.tq"}).exitCode, 0);
    const std::string fresh = readFile(f.dir.file("fresh.tq"));
    chmod(f.dir.file("t.tq").c_str(), 0640);
    for (const char* flags : {"-f", "-fB"}) {
        const suite::RunResult r = tarvik(f.dir.path(), {flags, "big", "t.tq"});
        EXPECT_EQ(r.exitCode, 0) << flags << r.err;
        EXPECT_TRUE(readFile(f.dir.file("t.tq")) == fresh) << flags;
        struct stat st {};
        stat(f.dir.file("t.tq").c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << flags;
    }
    // The old archive named in the pattern is not archived into the new one.
    EXPECT_EQ(tarvik(f.dir.path(), {"-f", "*", "t.tq"}).exitCode, 0);
    EXPECT_EQ(entries(readFile(f.dir.file("t.tq"))), (std::vector<std::string>{"F a.txt", "F big", "F fresh.tq"}));
    EXPECT_EQ(readTree(f.dir.path()).size(), 4u);
}

TEST(TarvikReplace, CleanUpRemovesOnlyWhatThisRunCreated)
{
    suite::TempDir dir;
    writeFile(dir.file("text"), "some text");
    // A device written in place: the failure is reported and the device
    // stays. "fd" has /dev/full's numbers.
    std::vector<std::string> devices = {"/dev/full"};
    if (mknod(dir.file("fd").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        devices.push_back("fd");
    for (const std::string& device : devices) {
        const suite::RunResult r = tarvik(dir.path(), {"-f", "text", device});
        EXPECT_EQ(r.exitCode, 255) << device;
        EXPECT_EQ(r.err, fatalLine("Disk full while writing destination file")) << device;
        struct stat st {};
        const std::string path = device[0] == '/' ? device : dir.file(device);
        EXPECT_EQ(stat(path.c_str(), &st), 0) << device;
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
    }
    // Without -f anything under the name counts as there, also a link to
    // nothing: it is neither written through nor removed.
    ASSERT_EQ(symlink("target.tq", dir.file("link.tq").c_str()), 0);
    const suite::RunResult r = tarvik(dir.path(), {"text", "link.tq"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, fatalLine("Destination file 'link.tq' already exists"));
    EXPECT_FALSE(suite::fileExists(dir.file("target.tq")));
    char target[64] = {};
    EXPECT_GT(readlink(dir.file("link.tq").c_str(), target, sizeof target - 1), 0);
}

TEST(TarvikReplace, RestoringWithOverwriteReplacesEachFileOnlyWhenItIsWhole)
{
    const std::string first = suite::pseudoText(65536, 7);
    const std::string second = suite::pseudoText(65536, 8);
    ArchiveBuilder good(65536);
    good.file("a").chunk(0, first).chunk(65536, second).end();
    std::string damaged = good.str();
    damaged[damaged.size() - 17] ^= 0x5A;  // the last byte of the second chunk

    struct Case { const char* flags; std::string archive; int64_t sizeLimit; int exitCode; std::string err;
                  std::string left; };
    const Case cases[] = {
        {"-df", good.str(), -1, 0, "", first + second},
        {"-d", good.str(), -1, 255, fatalLine("Destination file 'out/a' already exists - aborted"), "old"},
        {"-df", damaged, -1, 255, fatalLine("Source file is corrupted - try the -R flag to recover"), "old"},
        {"-dfT1", good.str(), 70000, 255, fatalLine("Disk full while writing destination file"), "old"},
        // Recovery keeps what it restored: that replaces the old file.
        {"-Rf", damaged, -1, 255,
         fatalLine("Unexpected end of source file - destination data and/or files missing"), first},
    };
    for (const Case& c : cases) {
        suite::TempDir dir;
        writeFile(dir.file("a.tq"), c.archive);
        makeFile(dir.file("out/a"), "old");
        Invocation run;
        run.workDir = dir.path();
        run.args = {c.flags, "a.tq", "out"};
        run.fileSizeLimit = c.sizeLimit;
        const suite::RunResult r = tarvik(run);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.flags;
        EXPECT_EQ(r.err, c.err) << c.flags;
        const auto out = readTree(dir.file("out"));
        EXPECT_EQ(out.size(), 1u) << c.flags;  // no temporary file left
        EXPECT_TRUE(out.count("a") && out.at("a") == c.left) << c.flags;
    }
}

TEST(TarvikReplace, ALinkUnderARestoredNameIsNeverWrittenThrough)
{
    // A link at a file's place is a file that is there: without -f it
    // stops the restore, with -f the link itself gives way to the restored
    // file, and what it leads to stays as it was.
    struct Case { const char* what; std::string target; };
    const Case cases[] = {
        {"to nothing", "escaped"},
        {"to a file outside", "victim"},
        {"to a folder outside", "outside"},
    };
    for (const Case& c : cases) {
        suite::TempDir dir;
        makeFile(dir.file("src/sub/f"), "archived\n");
        ASSERT_EQ(tarvik(dir.file("src"), {"-r", "*", "../a.tq"}).exitCode, 0);
        writeFile(dir.file("victim"), "VICTIM\n");
        mkdir(dir.file("outside").c_str(), 0777);
        makeFile(dir.file("dest/sub/keep"), "kept");
        const std::string target = dir.file(c.target);
        ASSERT_EQ(symlink(target.c_str(), dir.file("dest/sub/f").c_str()), 0);
        const auto before = readTree(dir.path());

        suite::RunResult r = tarvik(dir.path(), {"-d", "a.tq", "dest"});
        EXPECT_EQ(r.exitCode, 255) << c.what;
        EXPECT_EQ(r.err, fatalLine("Destination file 'dest/sub/f' already exists - aborted")) << c.what;
        EXPECT_TRUE(readTree(dir.path()) == before) << c.what;

        r = tarvik(dir.path(), {"-df", "a.tq", "dest"});
        EXPECT_EQ(r.exitCode, 0) << c.what << r.err;
        auto expected = before;
        expected["dest/sub/f"] = "archived\n";
        EXPECT_TRUE(readTree(dir.path()) == expected) << c.what;
    }
}
