// What tesk writes: never its own input, never a half file under a name the
// user keeps, and every failure to write reported as one.
#include "tesk_e2e_support.h"

#include "tests/support/output_target.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tesk_test::countLines;
using tesk_test::readTree;
using tesk_test::tesk;
using tesk_test::Tree;
using tesk_test::writeTree;

namespace fs = std::filesystem;

struct Launched {
    std::string err;
    int exitCode = -1;
    int signal = 0;
};

// tesk with standard output sent to outPath, as a shell's redirection does,
// and stderr read as it comes; interruptWhen sees the text so far and, once
// it returns true, interruption (SIGINT unless told otherwise) is sent.
// With asUser >= 0 the run drops to that user first, as a user who is not
// root runs it.
Launched launchTesk(const suite::TempDir& dir, const std::vector<std::string>& args, const std::string& outPath,
                    const std::function<bool(const std::string&)>& interruptWhen = nullptr, int asUser = -1,
                    int interruption = SIGINT)
{
    const std::string program = suite::programPath("tesk");
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int errPipe[2];
    Launched result;
    if (pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || dup2(out, 1) < 0 || dup2(in, 0) < 0 || dup2(errPipe[1], 2) < 0 ||
            chdir(dir.path().c_str()) != 0)
            _exit(125);
        if (asUser >= 0 && (setgid(static_cast<gid_t>(asUser)) != 0 || setuid(static_cast<uid_t>(asUser)) != 0))
            _exit(124);
        close(errPipe[0]);
        setenv("TMPDIR", dir.path().c_str(), 1);
        setenv("NUMBER_OF_PROCESSORS", "4", 1);
        unsetenv("TEMP");
        execv(program.c_str(), argv.data());
        _exit(126);
    }
    close(errPipe[1]);
    bool interrupted = false;
    char buffer[4096];
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        result.err.append(buffer, static_cast<size_t>(n));
        if (!interrupted && interruptWhen && interruptWhen(result.err)) {
            kill(pid, interruption);
            interrupted = true;
        }
    }
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// tesk started by a shell that first applies redirect ("2>&-" closes
// standard error), as a user's command line does.
suite::RunResult teskRedirected(const suite::TempDir& dir, const std::string& redirect, std::vector<std::string> args,
                                const std::string& workDir)
{
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" " + redirect, suite::programPath("tesk")});
    suite::RunOptions o;
    o.args = std::move(args);
    o.workDir = workDir;
    o.stdinFromDevNull = true;
    o.env = {{"NUMBER_OF_PROCESSORS", "4"}, {"TMPDIR", dir.path()}};
    o.unsetEnv = {"TEMP"};
    return suite::runProgram("/bin/sh", o);
}

// Everything in the folder but the listed names: what a run left behind.
std::vector<std::string> leftovers(const std::string& folder, const std::vector<std::string>& expected)
{
    std::vector<std::string> extra;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            extra.push_back(name);
    }
    return extra;
}

const char* const kIncrement = "comp 0 0 0 3 0\n"
                               "hcomp halt\n"
                               "pcomp ;\n"
                               "  a> 255 ifnot a+= $1 out endif halt\n"
                               "end\n";

TEST(TeskOutputIsAnInput, ExtractRefusesToWriteTheArchiveUnderAnyName)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"a.txt", "the only file"}, {"sub/keep", "x"}});
    ASSERT_EQ(tesk(dir, {"c", "arc", "a.txt"}).exitCode, 0);
    ASSERT_EQ(link(dir.file("arc.tesk").c_str(), dir.file("hard").c_str()), 0);
    // an archive that holds a file of its own name, written over only with -f
    suite::writeFile(dir.file("self.tesk"), "an older copy");
    ASSERT_EQ(tesk(dir, {"c", "box", "self.tesk"}).exitCode, 0);
    fs::rename(dir.file("box.tesk"), dir.file("self.tesk"));
    const std::string arc = suite::readFile(dir.file("arc.tesk"));
    const std::string self = suite::readFile(dir.file("self.tesk"));
    const struct {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"x", "arc", "arc.tesk"}, "arc.tesk"},
        {{"x", "arc", "./arc.tesk"}, ".\\arc.tesk"},
        {{"x", "arc", "sub/../arc.tesk"}, "sub\\..\\arc.tesk"},
        {{"x", "arc", "hard"}, "hard"},
        {{"x", "arc", "arc.tesk", "a.txt"}, "arc.tesk"},
        {{"-f", "x", "self"}, "self.tesk"},
        {{"-f", "x", "self", "./"}, ".\\self.tesk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        const suite::RunResult r = tesk(dir, c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(std::string("Output is the archive, NOT extracted: ") + c.shown + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(countLines(r.err, "Extracting"), 0);
        EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), arc);
        EXPECT_EQ(suite::readFile(dir.file("self.tesk")), self);
    }
}

TEST(TeskOutputIsAnInput, RunRefusesToWriteItsInput)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("inc.cfg"), kIncrement);
    suite::writeFile(dir.file("same.bin"), "hello");
    ASSERT_EQ(link(dir.file("same.bin").c_str(), dir.file("twin").c_str()), 0);
    for (const char* out : {"same.bin", "./same.bin", "twin"}) {
        SCOPED_TRACE(out);
        const suite::RunResult r = tesk(dir, {"-minc,1", "r", "same.bin", out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, std::string(out) + ": output is the input file\n");
        EXPECT_EQ(suite::readFile(dir.file("same.bin")), "hello");
    }
    // a run that fails to write leaves the old output as it was
    suite::writeFile(dir.file("out"), "old output");
    suite::writeFile(dir.file("in"), suite::pseudoRandomBytes(100000, 1));
    const suite::RunResult full = tesk(dir, {"-minc,1", "r", "in", "out"}, 20000);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("out: File too large\n"), std::string::npos) << full.err;
    EXPECT_EQ(suite::readFile(dir.file("out")), "old output");
    EXPECT_TRUE(leftovers(dir.path(), {"inc.cfg", "same.bin", "twin", "out", "in"}).empty());
}

// r's output is replaced only by a whole one, whatever stands at its name.
TEST(TeskOutputIsAnInput, RunWritesItsOutputWholeOrNotAtAll)
{
    using suite::OutputKind;
    suite::TempDir dir;
    suite::writeFile(dir.file("inc.cfg"), kIncrement);
    const std::string input = suite::pseudoRandomBytes(30000, 12);
    suite::writeFile(dir.file("in"), input);
    std::string expected = input;
    for (char& c : expected)
        c = static_cast<char>(c + 1);
    const std::vector<std::string> args = {"-minc,1", "r", "in", suite::OutputTarget::arg()};
    suite::expectFinishedRunsWriteThrough("tesk", dir, args, expected);
    const std::string failed = "tesk error: cannot write output\nRun error: cannot write output\n";
    suite::expectFailedRunsLeaveOutputs(
        "tesk", dir,
        {{"a size limit", args, {OutputKind::Missing, OutputKind::RegularFile, OutputKind::LinkToFile}, "",
          "out/o: File too large\n" + failed, 20000},
         {"a full device", args, {OutputKind::DeviceNode, OutputKind::LinkToDevice}, "",
          "out/o: No space left on device\n" + failed}});
}

// A file archived under two spellings of its name is one file on disk:
// extracted once, by one job, from the last of its records.
TEST(TeskOneFileTwoNames, ExtractedOnceByOneJob)
{
    suite::TempDir dir;
    const std::string bytes = suite::pseudoText(1200000, 4);
    suite::writeFile(dir.file("f"), bytes);
    ASSERT_EQ(tesk(dir, {"-m1", "-b0.2", "c", "arc", "f", "./f", ".//f"}).exitCode, 0);
    const struct {
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {{"-t8", "x", "../arc"}, "f"},
        {{"-t8", "x", "../arc", "out/"}, "out/f"},
    };
    for (const auto& c : cases)
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(c.file);
            fs::remove_all(dir.file("e"));
            fs::create_directory(dir.file("e"));
            const suite::RunResult r = tesk(dir, c.args, -1, dir.file("e"));
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(countLines(r.err, "Extracting: "), 1) << r.err;
            EXPECT_EQ(readTree(dir.file("e")), (Tree{{c.file, bytes}}));
        }
}

// A file that x made and could not complete is removed; a file it was to
// replace stays as it was; nothing half written is left under any name.
TEST(TeskIncompleteExtraction, DamagedMiddleBlockLeavesNoHalfFile)
{
    suite::TempDir dir;
    const std::string bytes = suite::pseudoRandomBytes(300000, 5);
    suite::writeFile(dir.file("f"), bytes);
    ASSERT_EQ(tesk(dir, {"-m3", "-b0.1", "c", "arc", "f"}).exitCode, 0);
    const std::string archive = suite::readFile(dir.file("arc.tesk"));
    const size_t middle = archive.find("7kS", 1);
    ASSERT_NE(middle, std::string::npos);
    const struct {
        const char* what;
        size_t at;
    } damages[] = {{"header", middle + 20}, {"data", middle + 1000},
                   {"locator tag", middle + 3}}; // the index passes over the block as garbage
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        std::string damaged = archive;
        damaged[d.at] = static_cast<char>(damaged[d.at] ^ 0x55);
        suite::writeFile(dir.file("bad.tesk"), damaged);
        const struct {
            std::vector<std::string> args;
            const char* output;
            const char* before; // null: not there before
        } cases[] = {
            {{"-t3", "x", "../bad"}, "f", nullptr},
            {{"-t1", "x", "../bad"}, "f", nullptr},
            {{"-f", "-t3", "x", "../bad"}, "f", "an older f"},
            {{"-t3", "x", "../bad", "all"}, "all", "older contents"},
        };
        for (const auto& c : cases) {
            fs::remove_all(dir.file("e"));
            fs::create_directory(dir.file("e"));
            if (c.before != nullptr)
                suite::writeFile(dir.file("e/") + c.output, c.before);
            for (int run = 0; run < 2; ++run) { // and again: still a failure, never "Differs"
                const suite::RunResult r = tesk(dir, c.args, -1, dir.file("e"));
                EXPECT_EQ(r.exitCode, 1) << r.err;
                EXPECT_NE(r.err.find(std::string("Incomplete, NOT extracted: ") + c.output + "\n"),
                          std::string::npos)
                    << r.err;
                EXPECT_EQ(r.err.find("Differs"), std::string::npos) << r.err;
                if (c.before == nullptr)
                    EXPECT_EQ(readTree(dir.file("e")), Tree{});
                else
                    EXPECT_EQ(readTree(dir.file("e")), (Tree{{c.output, c.before}}));
                EXPECT_TRUE(leftovers(dir.file("e"), {c.output}).empty());
            }
        }
    }
    // undamaged, the same replacement goes through
    fs::remove_all(dir.file("e"));
    writeTree(dir.file("e"), {{"f", "an older f"}});
    ASSERT_EQ(chmod(dir.file("e/f").c_str(), 0640), 0);
    const suite::RunResult good = tesk(dir, {"-f", "-t3", "x", "../arc"}, -1, dir.file("e"));
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(readTree(dir.file("e")), (Tree{{"f", bytes}}));
    EXPECT_EQ(fs::status(dir.file("e/f")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A new file never goes over one that stands at its name: one that could
// not be read to compare is not missing. Run as a user who may write the
// file but not read it.
TEST(TeskIncompleteExtraction, AFileThatCouldNotBeReadIsNotWrittenOver)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("f"), "archived");
    ASSERT_EQ(tesk(dir, {"c", "arc", "f"}).exitCode, 0);
    suite::writeFile(dir.file("f"), "unreadable but mine");
    const int nobody = geteuid() == 0 ? 65534 : -1;
    ASSERT_EQ(chmod(dir.file("f").c_str(), 0222), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    if (nobody < 0 && access(dir.file("f").c_str(), R_OK) == 0)
        GTEST_SKIP() << "the file stays readable";
    const Launched r = launchTesk(dir, {"x", "arc"}, "/dev/null", nullptr, nobody);
    ASSERT_EQ(chmod(dir.file("f").c_str(), 0600), 0);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(suite::readFile(dir.file("f")), "unreadable but mine");
}

// SIGXFSZ is ignored: a file-size limit is a reported write error, the
// command fails, and neither a half output nor the private temporary
// folder is left.
TEST(TeskLimits, FileSizeLimitIsAReportedWriteError)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"p", suite::pseudoRandomBytes(150000, 6)}, {"q", suite::pseudoRandomBytes(150000, 7)},
                           {"r", suite::pseudoRandomBytes(50000, 8)}});
    ASSERT_EQ(tesk(dir, {"-m3", "c", "whole", "p", "q"}).exitCode, 0);
    fs::create_directory(dir.file("e"));
    const struct {
        std::vector<std::string> args;
        const char* message;
        const char* workDir;
    } cases[] = {
        // each job file fits, the archive they make does not
        {{"-m3", "-t2", "c", "arc", "p", "q"}, "File too large\n", ""},
        {{"-t2", "x", "../whole", "all"}, "File too large\n", "e"},
        {{"-m3", "a", "whole", "r"}, "whole.tesk: File too large\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        const std::string before = suite::readFile(dir.file("whole.tesk"));
        const suite::RunResult r = tesk(dir, c.args, 200000, *c.workDir ? dir.file(c.workDir) : "");
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
        EXPECT_EQ(suite::readFile(dir.file("whole.tesk")), before);
        EXPECT_TRUE(leftovers(dir.path(), {"p", "q", "r", "whole.tesk", "e"}).empty()) << "no private folder left";
        EXPECT_TRUE(leftovers(dir.file("e"), {}).empty());
    }
    // a, d: the space the update needs is checked first, with its reason
    ASSERT_EQ(tesk(dir, {"-m3", "c", "two", "p", "q"}).exitCode, 0);
    const suite::RunResult d = tesk(dir, {"d", "two", "p"}, 1000);
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_NE(d.err.find("two.tesk: File too large\n"), std::string::npos) << d.err;
}

TEST(TeskFailuresReported, StandardOutputThatCannotBeWritten)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("f"), "listed");
    suite::writeFile(dir.file("inc.cfg"), kIncrement);
    ASSERT_EQ(tesk(dir, {"c", "arc", "f"}).exitCode, 0);
    const std::vector<std::string> commands[] = {{"l", "arc"}, {"l"}, {"-minc,1", "r", "f"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Launched full = launchTesk(dir, args, "/dev/full");
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_NE(full.err.find("standard output: No space left on device\n"), std::string::npos) << full.err;
        EXPECT_EQ(launchTesk(dir, args, "/dev/null").exitCode, 0);
    }
}

// A standard descriptor the user closed is never taken by one of tesk's own
// files: the archive and the files it extracts hold their own bytes and
// none of the messages. Only a listing that cannot be delivered fails.
TEST(TeskFailuresReported, ClosedStandardDescriptorsAreNotTakenByFiles)
{
    suite::TempDir dir;
    const Tree files = {{"f1", suite::pseudoRandomBytes(300000, 13)}, {"f2", suite::pseudoRandomBytes(300000, 14)}};
    writeTree(dir.path(), files);
    ASSERT_EQ(tesk(dir, {"c", "both", "f1", "f2"}).exitCode, 0);
    ASSERT_EQ(tesk(dir, {"c", "grown", "f1"}).exitCode, 0);
    const std::string one = suite::readFile(dir.file("grown.tesk"));
    ASSERT_EQ(tesk(dir, {"a", "grown", "f2"}).exitCode, 0);
    const std::string both = suite::readFile(dir.file("both.tesk"));
    const std::string grown = suite::readFile(dir.file("grown.tesk"));
    const struct {
        const char* redirect;
        std::vector<std::string> args;
        const std::string* archiveBefore; // null: no archive before the run
        const std::string& archiveAfter;
    } writers[] = {
        {"2>&-", {"c", "arc", "f1", "f2"}, nullptr, both},
        {"<&- >&- 2>&-", {"-t1", "c", "arc", "f1", "f2"}, nullptr, both},
        {"2>&-", {"a", "arc", "f2"}, &one, grown},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(std::string(w.redirect) + " " + w.args[0]);
        fs::remove(dir.file("arc.tesk"));
        if (w.archiveBefore != nullptr)
            suite::writeFile(dir.file("arc.tesk"), *w.archiveBefore);
        const suite::RunResult r = teskRedirected(dir, w.redirect, w.args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(suite::readFile(dir.file("arc.tesk")) == w.archiveAfter);
    }
    for (const char* threads : {"-t1", "-t4"}) {
        SCOPED_TRACE(threads);
        fs::remove_all(dir.file("e"));
        fs::create_directory(dir.file("e"));
        const suite::RunResult x = teskRedirected(dir, ">&- 2>&-", {threads, "x", "../both"}, dir.file("e"));
        EXPECT_EQ(x.exitCode, 0);
        EXPECT_TRUE(readTree(dir.file("e")) == files);
    }
    const suite::RunResult listed = teskRedirected(dir, ">&-", {"l", "both"}, dir.path());
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(listed.err, "Archive: both.tesk\nstandard output: Bad file descriptor\n");
}

// An interrupt during the in-place move of d waits until the move is over:
// the archive is then the old one or the new one, whole, never half moved.
TEST(TeskLimits, InterruptDuringTheMoveLeavesAValidArchive)
{
    suite::TempDir dir;
    const std::string kept = suite::pseudoRandomBytes(4000000, 9);
    writeTree(dir.path(), {{"gone", suite::pseudoText(300000, 8)}, {"kept", kept}});
    ASSERT_EQ(tesk(dir, {"-m1", "c", "first", "gone"}).exitCode, 0);
    ASSERT_EQ(tesk(dir, {"-m1", "c", "then", "kept"}).exitCode, 0);
    // blocks simply follow one another: copies make a long move
    const int copies = 8;
    std::string moved;
    for (int i = 0; i < copies; ++i)
        moved += suite::readFile(dir.file("then.tesk"));
    const std::string before = suite::readFile(dir.file("first.tesk")) + moved;
    suite::writeFile(dir.file("arc.tesk"), before);
    fs::remove(dir.file("kept"));
    const Launched r = launchTesk(dir, {"-v", "d", "arc", "gone"}, "/dev/null", [](const std::string& err) {
        return err.find("Moving segments in arc.tesk\n") != std::string::npos;
    });
    EXPECT_TRUE(r.signal == SIGINT || r.exitCode == 0) << r.err;
    const std::string after = suite::readFile(dir.file("arc.tesk"));
    if (after != before) {
        // (no EXPECT_EQ: a diff of two long archives is more than a test can print)
        EXPECT_TRUE(after == moved) << "moved whole and cut: " << after.size() << " bytes, not " << moved.size();
        const suite::RunResult listed = tesk(dir, {"l", "arc"});
        EXPECT_EQ(countLines(listed.out, "kept"), copies) << listed.out;
        EXPECT_EQ(listed.err.find("recover"), std::string::npos) << listed.err;
    }
    EXPECT_TRUE(leftovers(dir.path(), {"arc.tesk", "first.tesk", "then.tesk", "gone"}).empty());
}

// Killed while x writes, tesk can clean nothing up: a file that stood
// nowhere is still never left short under its own name, only its
// temporary file beside it, named after it; a file it replaced is as it
// was. A second run then restores the file instead of keeping a cut one.
TEST(TeskLimits, KilledExtractionLeavesNoShortFileUnderItsName)
{
    suite::TempDir dir;
    const std::string bytes = suite::pseudoRandomBytes(8000000, 12);
    writeTree(dir.path(), {{"kept", bytes}});
    ASSERT_EQ(tesk(dir, {"-m1", "c", "arc", "kept"}).exitCode, 0);
    const struct {
        std::vector<std::string> args;
        const char* before; // null: not there before
    } cases[] = {{{"x", "arc"}, nullptr}, {{"-f", "x", "arc"}, "an older copy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        fs::remove(dir.file("kept"));
        if (c.before != nullptr)
            suite::writeFile(dir.file("kept"), c.before);
        const Launched r = launchTesk(
            dir, c.args, "/dev/null",
            [](const std::string& err) { return err.find("Extracting: kept\n") != std::string::npos; }, -1, SIGKILL);
        EXPECT_EQ(r.signal, SIGKILL) << r.err;
        // the kill may come before the file is opened, or (rarely) after
        // it was put in place whole; never a cut file under its name
        if (fs::exists(dir.file("kept"))) {
            const std::string now = suite::readFile(dir.file("kept"));
            EXPECT_TRUE(now == bytes || (c.before != nullptr && now == c.before)) << now.size() << " bytes";
        }
        int temporary = 0;
        for (const std::string& name : leftovers(dir.path(), {"arc.tesk", "kept"})) {
            if (name.rfind(".kept.tesk-partial.", 0) == 0)
                ++temporary;
            else
                EXPECT_EQ(name.rfind("tesk-", 0), 0u) << name << " is left"; // the private folder
        }
        EXPECT_LE(temporary, 1);
        const suite::RunResult again = tesk(dir, c.args);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.err.find("Differs"), std::string::npos) << again.err;
        EXPECT_TRUE(suite::readFile(dir.file("kept")) == bytes);
        for (const std::string& name : leftovers(dir.path(), {"arc.tesk", "kept"}))
            fs::remove_all(dir.file(name));
    }
}

// An interrupt while x writes removes what it made and leaves a file it was
// replacing as it was.
TEST(TeskLimits, InterruptDuringExtractionLeavesNoHalfFile)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"kept", suite::pseudoRandomBytes(4000000, 10)}});
    ASSERT_EQ(tesk(dir, {"-m1", "c", "arc", "kept"}).exitCode, 0);
    fs::remove(dir.file("kept"));
    const struct {
        std::vector<std::string> args;
        const char* before; // null: not there before
    } cases[] = {{{"x", "arc"}, nullptr}, {{"-f", "x", "arc"}, "an older copy"}};
    for (const auto& c : cases) {
        if (c.before != nullptr)
            suite::writeFile(dir.file("kept"), c.before);
        const Launched r = launchTesk(dir, c.args, "/dev/null", [](const std::string& err) {
            return err.find("Extracting: kept\n") != std::string::npos;
        });
        EXPECT_EQ(r.signal, SIGINT) << r.err;
        if (c.before == nullptr)
            EXPECT_FALSE(fs::exists(dir.file("kept"))) << r.err;
        else
            EXPECT_EQ(suite::readFile(dir.file("kept")), c.before);
        const std::vector<std::string> left = leftovers(dir.path(), {"arc.tesk", "kept"});
        EXPECT_TRUE(left.empty()) << left[0] << " is left";
    }
}

// c puts its archive in place only whole: interrupted while it assembles
// the archive, it leaves the old one and no unfinished one beside it.
TEST(TeskLimits, InterruptDuringCreationKeepsTheOldArchive)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"f", suite::pseudoRandomBytes(3000000, 11)}});
    ASSERT_EQ(tesk(dir, {"-m1", "-b0.5", "c", "new", "f"}).exitCode, 0);
    const std::string whole = suite::readFile(dir.file("new.tesk"));
    suite::writeFile(dir.file("arc.tesk"), "the old archive");
    const Launched r = launchTesk(dir, {"-v", "-m1", "-b0.5", "c", "arc", "f"}, "/dev/null",
                                  [](const std::string& err) { return err.find("Appending to ") != std::string::npos; });
    EXPECT_TRUE(r.signal == SIGINT || r.exitCode == 0) << r.err;
    const std::string after = suite::readFile(dir.file("arc.tesk"));
    EXPECT_TRUE(after == "the old archive" || after == whole) << after.size() << " bytes";
    EXPECT_TRUE(leftovers(dir.path(), {"arc.tesk", "new.tesk", "f"}).empty());
}

} // namespace
