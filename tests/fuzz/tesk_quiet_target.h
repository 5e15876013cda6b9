#pragma once
// Included once by each tesk fuzz target. tesk prints a message for every
// bad input, which would drown libFuzzer's own report: ask libFuzzer to
// close the target's standard error.

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    static char quiet[] = "-close_fd_mask=2";
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
