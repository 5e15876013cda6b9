#pragma once
// What an output name may stand for when a program is told to write to it,
// set up in a folder of its own, and checks of what a run left there: a
// failed run must leave the name as it was (removing nothing it did not
// create, leaving no temporary file), a finished one must have put its
// bytes behind the name without turning a link, device or FIFO into a
// plain file.
//
//   suite::OutputTarget target(dir, suite::OutputKind::LinkToFile);
//   ... run the program with target.arg() as its output ...
//   target.expectUntouched();
//
// A FIFO is held open for reading and writing by the test itself, so the
// program's open does not wait for a reader; it holds 64 KiB, which the
// outputs of these cases stay below.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"

namespace suite {

enum class OutputKind {
    Missing,      // nothing there yet
    RegularFile,  // an old file with bytes of its own
    LinkToFile,   // a symbolic link to an old file
    DeviceNode,   // a character device like /dev/full, made with mknod
    LinkToDevice, // a symbolic link to /dev/full
    Fifo,         // a named pipe
};

inline const char* kindName(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Missing: return "missing";
    case OutputKind::RegularFile: return "regular file";
    case OutputKind::LinkToFile: return "link to a file";
    case OutputKind::DeviceNode: return "device node";
    case OutputKind::LinkToDevice: return "link to /dev/full";
    case OutputKind::Fifo: return "FIFO";
    }
    return "?";
}

class OutputTarget {
public:
    static constexpr const char* kOldBytes = "old bytes that must survive a failed run\n";

    OutputTarget(const TempDir& dir, OutputKind kind) : kind_(kind), folder_(dir.file("out"))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        path_ = folder_ + "/o";
        switch (kind) {
        case OutputKind::Missing: break;
        case OutputKind::RegularFile:
            writeFile(path_, kOldBytes);
            chmod(path_.c_str(), 0640);
            break;
        case OutputKind::LinkToFile:
            writeFile(folder_ + "/target", kOldBytes);
            available_ = symlink("target", path_.c_str()) == 0;
            break;
        case OutputKind::DeviceNode:
            // The null-write-fails device (1, 7); mknod needs a privilege
            // that an ordinary user or a container may lack.
            available_ = mknod(path_.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
            break;
        case OutputKind::LinkToDevice: available_ = symlink("/dev/full", path_.c_str()) == 0; break;
        case OutputKind::Fifo:
            available_ = mkfifo(path_.c_str(), 0600) == 0;
            if (available_) fifo_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
            available_ = fifo_ >= 0;
            break;
        }
        before_ = entries();
    }
    ~OutputTarget()
    {
        if (fifo_ >= 0) close(fifo_);
    }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // False when this machine does not let the test make such a thing.
    bool available() const { return available_; }
    // The output argument, relative to the run's working folder.
    static std::string arg() { return "out/o"; }
    const char* name() const { return kindName(kind_); }

    // After a failed run: the same kind of thing under the name, with the
    // old bytes, and nothing else in the folder.
    void expectUntouched()
    {
        EXPECT_EQ(entries(), before_) << name();
        if (kind_ != OutputKind::Missing) expectSameKind();
        if (kind_ == OutputKind::RegularFile || kind_ == OutputKind::LinkToFile) {
            EXPECT_EQ(readFile(path_), kOldBytes) << name();
        }
        if (kind_ == OutputKind::RegularFile) {
            struct stat st {};
            ASSERT_EQ(stat(path_.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << name();
        }
    }

    // After a finished run: `bytes` behind the name, a link still a link
    // (with its target replaced), a FIFO still a FIFO, a replaced file's
    // mode kept, and no temporary file left.
    void expectHolds(const std::string& bytes)
    {
        std::set<std::string> expected = before_;
        expected.insert("o");
        EXPECT_EQ(entries(), expected) << name();
        if (kind_ == OutputKind::Missing) {
            struct stat st {};
            ASSERT_EQ(lstat(path_.c_str(), &st), 0) << name();
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name();
        } else {
            expectSameKind();
        }
        if (kind_ == OutputKind::Fifo) {
            EXPECT_EQ(drainFifo(), bytes) << name();
        } else {
            EXPECT_TRUE(readFile(path_) == bytes) << name() << ": " << readFile(path_).size() << " bytes";
        }
        if (kind_ == OutputKind::RegularFile) {
            struct stat st {};
            ASSERT_EQ(stat(path_.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << name();
        }
    }

private:
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) names.insert(e.path().filename().string());
        return names;
    }

    void expectSameKind() const
    {
        struct stat st {};
        ASSERT_EQ(lstat(path_.c_str(), &st), 0) << name() << ": the name is gone";
        switch (kind_) {
        case OutputKind::Missing: break;
        case OutputKind::RegularFile: EXPECT_TRUE(S_ISREG(st.st_mode)) << name(); break;
        case OutputKind::DeviceNode: EXPECT_TRUE(S_ISCHR(st.st_mode)) << name(); break;
        case OutputKind::Fifo: EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name(); break;
        case OutputKind::LinkToFile:
        case OutputKind::LinkToDevice: {
            ASSERT_TRUE(S_ISLNK(st.st_mode)) << name();
            char to[256] = {};
            ASSERT_GT(readlink(path_.c_str(), to, sizeof to - 1), 0);
            EXPECT_STREQ(to, kind_ == OutputKind::LinkToFile ? "target" : "/dev/full") << name();
            break;
        }
        }
    }

    std::string drainFifo() const
    {
        std::string got;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(fifo_, chunk, sizeof chunk);
            if (n <= 0) break;
            got.append(chunk, size_t(n));
        }
        return got;
    }

    OutputKind kind_;
    std::string folder_;
    std::string path_;
    std::set<std::string> before_;
    bool available_ = true;
    int fifo_ = -1;
};

// A run that must fail whatever its output name stands for.
struct FailingRun {
    const char* what;
    std::vector<std::string> args;  // OutputTarget::arg() as the output
    std::vector<OutputKind> kinds;
    std::string out, err;           // what it must print
    int64_t fileSizeLimit = -1;
    std::vector<std::pair<std::string, std::string>> env = {};
};

// Runs each case once per kind of output, in `dir` (which holds its
// inputs): exit status 1, the exact lines, and the output as it was.
inline void expectFailedRunsLeaveOutputs(const std::string& program, const TempDir& dir,
                                         const std::vector<FailingRun>& runs)
{
    for (const FailingRun& run : runs)
        for (OutputKind kind : run.kinds) {
            OutputTarget target(dir, kind);
            if (!target.available()) {
                std::cout << run.what << ": no " << target.name() << " can be made here; case skipped\n";
                continue;
            }
            RunOptions o;
            o.args = run.args;
            o.workDir = dir.path();
            o.stdinFromDevNull = true;
            o.fileSizeLimit = run.fileSizeLimit;
            // The program must ignore SIGXFSZ itself and report the write.
            o.defaultFileSizeSignal = true;
            o.env = run.env;
            const RunResult r = runProgram(program, o);
            SCOPED_TRACE(std::string(run.what) + ", output a " + target.name());
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, run.out);
            EXPECT_EQ(r.err, run.err);
            target.expectUntouched();
        }
}

// Runs `args` once for each kind of output that can hold a result and
// checks that `bytes` ended up behind the name.
inline void expectFinishedRunsWriteThrough(const std::string& program, const TempDir& dir,
                                           const std::vector<std::string>& args, const std::string& bytes)
{
    for (OutputKind kind : {OutputKind::Missing, OutputKind::RegularFile, OutputKind::LinkToFile, OutputKind::Fifo}) {
        OutputTarget target(dir, kind);
        if (!target.available()) continue;
        RunOptions o;
        o.args = args;
        o.workDir = dir.path();
        o.stdinFromDevNull = true;
        const RunResult r = runProgram(program, o);
        SCOPED_TRACE(std::string("output a ") + target.name());
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        target.expectHolds(bytes);
    }
}

// Runs a program in `dir` through a shell with the given redirections of
// its standard streams, such as "<&- 2>&-" or ">/dev/full".
inline RunResult runRedirected(const std::string& program, const TempDir& dir, std::vector<std::string> args,
                               const std::string& redirections, int timeoutMs = RunOptions{}.timeoutMs)
{
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" " + redirections, programPath(program)});
    RunOptions o;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    o.timeoutMs = timeoutMs;
    return runProgram("/bin/sh", o);
}

// Runs a program in `dir` with its standard input and output closed, or
// with standard output on /dev/full: its own files must get their bytes
// and nothing else (a closed descriptor is the number the next open
// returns), and a report it could not deliver makes the run fail.
enum class LostStandardOutput { Closed, Full };

inline RunResult runWithLostStandardOutput(const std::string& program, const TempDir& dir,
                                           std::vector<std::string> args, LostStandardOutput how)
{
    return runRedirected(program, dir, std::move(args), how == LostStandardOutput::Closed ? "<&- >&-" : ">/dev/full");
}

// Both ways of losing standard output: the exit status and the reason on
// standard error; then `check` (if any) with the reason, for what the run
// must have left.
inline void expectLostReportFails(const std::string& program, const TempDir& dir,
                                  const std::vector<std::string>& args, int exitCode = 1,
                                  const std::function<void(const char* reason)>& check = {})
{
    for (const auto& [how, reason] : {std::pair{LostStandardOutput::Closed, "Bad file descriptor"},
                                      {LostStandardOutput::Full, "No space left on device"}}) {
        const RunResult r = runWithLostStandardOutput(program, dir, args, how);
        EXPECT_EQ(r.exitCode, exitCode) << reason;
        EXPECT_EQ(r.err, std::string("standard output: ") + reason + "\n");
        if (check) check(reason);
    }
}

// Both ways of losing standard output for a run that writes `outName` in
// `dir`: exit status 1, the reason on standard error, and exactly `bytes`
// in the output.
inline void expectUndeliveredReportFails(const std::string& program, const TempDir& dir,
                                         const std::vector<std::string>& args, const std::string& outName,
                                         const std::string& bytes)
{
    expectLostReportFails(program, dir, args, 1, [&](const char* reason) {
        EXPECT_TRUE(readFile(dir.file(outName)) == bytes) << reason;
    });
}

} // namespace suite
