#pragma once
#include <string>
#include <vector>

#include "tests/support/run_program.h"

// Runs a built program in `dir` with its address space capped at
// `kilobytes`, as a machine with that little memory would leave it.
// (The address sanitizer's shadow memory never fits under such a cap.)
inline suite::RunResult runWithAddressCap(const std::string& program, const suite::TempDir& dir,
                                          std::vector<std::string> args, long kilobytes = 400000)
{
    args.insert(args.begin(), {"-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
                               suite::programPath(program)});
    suite::RunOptions o;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    return suite::runProgram("/bin/sh", o);
}
