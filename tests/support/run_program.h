#pragma once
// Runs a built program the way a user would and captures what it did.
//
//   suite::TempDir dir;                       // fresh, removed afterwards
//   suite::RunOptions o;
//   o.args = {"8"};
//   o.workDir = dir.path();
//   suite::RunResult r = suite::runProgram("haldor", o);
//   EXPECT_EQ(r.exitCode, 0);
//
// A program that dies by a signal fails the calling test (unless the test
// asked for it to be stopped), and so does one that outlives its timeout or
// prints a ThreadSanitizer report.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace suite {

// Path of a program of the suite in the build's bin/ folder.
std::string programPath(const std::string& name);

struct RunOptions {
    std::vector<std::string> args;       // argv[1..]
    std::string stdinData;               // fed through a pipe, then closed
    bool stdinFromDevNull = false;       // no standard input at all (like CI)
    std::string workDir;                 // empty: a fresh temporary folder
    std::vector<std::pair<std::string, std::string>> env; // set or override
    std::vector<std::string> unsetEnv;   // variables removed for the run
    int timeoutMs = 120000;
    int64_t fileSizeLimit = -1;          // RLIMIT_FSIZE in bytes, -1 none;
                                         // SIGXFSZ is ignored, so writes
                                         // past it fail with EFBIG
    bool defaultFileSizeSignal = false;  // with a limit: SIGXFSZ left at its
                                         // default, which kills a program
                                         // that does not ignore it
    // Stops the program (SIGKILL) as soon as this returns true for the
    // standard output read so far: for searches that never end by design.
    std::function<bool(const std::string& out)> stopWhen;
};

struct RunResult {
    std::string out;
    std::string err;
    int exitCode = -1;        // 0..255 when the program exited
    int signal = 0;           // the signal that ended it, else 0
    bool timedOut = false;
    bool stoppedByTest = false;
};

RunResult runProgram(const std::string& name, const RunOptions& options);

// A fresh folder under TMPDIR (or /tmp), removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Deterministic bytes for fixtures: text-like or random, the same for a seed.
std::string pseudoText(size_t size, uint32_t seed);
std::string pseudoRandomBytes(size_t size, uint32_t seed);

} // namespace suite
