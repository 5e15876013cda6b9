// The private temporary directory goes away also when a signal ends the
// process. Its own binary: the directory is made once per process.
#include "platform/private_temp_dir.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PrivateTempDir, RemovedWhenASignalEndsTheProcess)
{
    suite::TempDir base;
    for (int sig : {SIGINT, SIGTERM}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // Set in the child before its first call for the directory, since the path is chosen
            // once; the parent's environment stays as it was.
            setenv("TMPDIR", base.path().c_str(), 1);
            const std::string& dir = platform::privateTempDir();
            // With a file inside, removing just an empty directory would not be enough.
            if (FILE* f = std::fopen((dir + "/tesktmp_job").c_str(), "wb"))
                std::fclose(f);
            if (write(fds[1], dir.c_str(), dir.size()) < 0)
                _exit(2);
            close(fds[1]);
            raise(sig);
            // Reached only if the signal did not end the process; the parent then sees a normal
            // exit and fails the WIFSIGNALED check.
            _exit(3);
        }
        // While the parent held a write end, read() would block forever if the child died before
        // writing.
        close(fds[1]);
        char path[4096] = {};
        const ssize_t n = read(fds[0], path, sizeof path - 1);
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_GT(n, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        struct stat st {};
        EXPECT_NE(stat(path, &st), 0) << path << " is still there";
    }
}

} // namespace
