#pragma once
#include <string>

namespace tarvik {

// -m: in-memory compression and decompression speed of one file on all
// workers at once, each on its own slice; prints the two result lines.
void run_benchmark(const std::string& path);

} // namespace tarvik
