// The end-to-end runner is what every program's tests stand on.
#include "tests/support/run_program.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The slash in the path bypasses the bin folder. Any args the caller set are replaced.
suite::RunResult shell(const std::string& script, suite::RunOptions o = {})
{
    o.args = {"-c", script};
    return suite::runProgram("/bin/sh", o);
}

TEST(RunProgram, SeparatesOutputErrorAndExitCode)
{
    suite::RunOptions o;
    o.stdinData = "typed input";
    // cat ends only because the runner closes the pipe after the data.
    const suite::RunResult r = shell("cat; echo oops >&2; exit 255", o);
    EXPECT_EQ(r.out, "typed input");
    EXPECT_EQ(r.err, "oops\n");
    EXPECT_EQ(r.exitCode, 255);
}

TEST(RunProgram, RunsInAFreshFolderWithTheGivenEnvironment)
{
    suite::TempDir dir;
    suite::RunOptions o;
    o.workDir = dir.path();
    o.env = {{"SUITE_PROBE", "42"}};
    const suite::RunResult r = shell("pwd; echo $SUITE_PROBE; ls | wc -l", o);
    EXPECT_EQ(r.out, dir.path() + "\n42\n0\n");
}

TEST(RunProgram, FileSizeLimitMakesWritesFailInsteadOfKilling)
{
    suite::RunOptions o;
    o.fileSizeLimit = 1000;
    // The 5000 bytes pass the 1000-byte limit, so head fails with status 1. The echo is
    // unaffected, since the limit applies to files and not pipes.
    const suite::RunResult r = shell("head -c 5000 /dev/zero > big; echo status $?", o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, "status 1\n");
}

TEST(RunProgram, DeathBySignalFailsTheTest)
{
    // $$ makes the shell signal itself. The macro demands exactly one failure containing this
    // text.
    EXPECT_NONFATAL_FAILURE(shell("kill -SEGV $$"), "died by signal 11");
}

TEST(RunProgram, ThreadSanitizerReportFailsTheTestWhateverTheExitCode)
{
    // One script exits with 0 and the other with 1; both must fail.
    for (const char* script : {"echo 'WARNING: ThreadSanitizer: data race (pid=1)' >&2",
                               "echo 'WARNING: ThreadSanitizer: data race (pid=1)' >&2; exit 1"}) {
        SCOPED_TRACE(script);
        EXPECT_NONFATAL_FAILURE(shell(script), "ThreadSanitizer finding");
    }
}

TEST(RunProgram, StopsANeverEndingProgramOnRequest)
{
    suite::RunOptions o;
    o.stopWhen = [](const std::string& out) { return out.find("tick 3\n") != std::string::npos; };
    const suite::RunResult r = shell("i=0; while true; do i=$((i+1)); echo tick $i; sleep 0.01; done", o);
    EXPECT_TRUE(r.stoppedByTest);
    // Each tick line is 7 bytes, so three make 21. Only the prefix is compared, as more ticks may
    // arrive before the kill.
    EXPECT_EQ(r.out.substr(0, 21), "tick 1\ntick 2\ntick 3\n");
}

TEST(RunProgram, TimeoutFailsTheTest)
{
    suite::RunOptions o;
    o.timeoutMs = 200;
    // Exactly one failure is accepted, so the SIGKILL that follows the timeout must not add
    // another.
    EXPECT_NONFATAL_FAILURE(shell("sleep 5", o), "did not finish");
}

} // namespace
