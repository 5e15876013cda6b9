#pragma once
// Running the built tesk on trees the tests make.

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tesk_test {

suite::RunResult tesk(const suite::TempDir& dir, std::vector<std::string> args, int64_t fileSizeLimit = -1,
                      const std::string& workDir = "");

// name -> bytes, for the files of a tree.
using Tree = std::map<std::string, std::string>;

void writeTree(const std::string& root, const Tree& tree);
// Every regular file under root, by its path relative to root.
Tree readTree(const std::string& root);

// The first 8 hex digits of a file's SHA-1, as the listing shows them.
std::string listedChecksum(const std::string& bytes);

// The rows of a listing (l's standard output): stored name -> the 8 hex
// digits of its checksum (blanks when it has none).
std::map<std::string, std::string> listedRows(const std::string& listing);

// Number of lines of text that contain needle.
int countLines(const std::string& text, const std::string& needle);

} // namespace tesk_test
