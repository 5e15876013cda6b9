#pragma once
#include <string>

namespace tarvik {

// Reads the entry records after the header until the input ends, creating
// directories and restoring files below destination (a directory without a
// trailing separator), or sending every file to standard output.
void extract_archive(std::string destination, bool to_stdout);

} // namespace tarvik
