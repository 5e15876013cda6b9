#pragma once
// Runs an outside command without a shell: the words are the argument
// vector, so nothing in them (blanks, quotes, ';', '$') is interpreted.

#include <string>
#include <vector>

namespace platform {

struct SpawnResult {
    bool started = false;   // false: the program could not be run at all
    int exitCode = -1;      // the program's exit code when it exited
    int signal = 0;         // the signal that ended it, else 0
    bool succeeded() const { return started && signal == 0 && exitCode == 0; }
};

// Runs argv[0] (looked up in PATH when it holds no '/') with argv and waits
// for it. Standard streams are inherited.
SpawnResult runProgram(const std::vector<std::string>& argv);

// Splits a command text at blanks and tabs into words (no quoting rules).
std::vector<std::string> splitWords(const std::string& text);

} // namespace platform
