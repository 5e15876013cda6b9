#pragma once
// The golden check of a program run as `program command input output`, the
// form of the file compressors: the file it writes must have the pinned
// digest, and the program's restore command must give the input back.

#include "tests/support/run_program.h"

#include <string>

namespace suite {

// Runs `program packCommand input packed` in dir, compares the digest of
// packed with sha256, then `program unpackCommand packed restored` and
// compares restored with input. Failures name the command and the input;
// both files are removed afterwards.
void expectGoldenFile(const std::string& program, const TempDir& dir, const std::string& packCommand,
                      const std::string& input, const std::string& sha256, const std::string& unpackCommand);

} // namespace suite
