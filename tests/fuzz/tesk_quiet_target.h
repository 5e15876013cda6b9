#pragma once
// Included once by each tesk fuzz target, and by other targets whose program
// does the same: tesk prints a message for every bad input, which would
// drown libFuzzer's own report: ask libFuzzer to close the target's
// standard error. A target may change the working
// folder during a run, so a crash's input is saved by an absolute path.

#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char quiet[] = "-close_fd_mask=2";
    static std::string artifacts;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr)
        artifacts = std::string("-artifact_prefix=") + cwd + "/";
    args.assign(*argv, *argv + *argc);
    // Before the caller's own words, so that theirs still win.
    args.insert(args.begin() + 1, quiet);
    if (!artifacts.empty())
        args.insert(args.begin() + 2, artifacts.data());
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}
