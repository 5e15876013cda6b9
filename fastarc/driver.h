#pragma once
#include <string>

namespace tarvik {

// The whole program; each variant passes its own default worker count.
int tarvik_main(int argc, char** argv, int default_thread_count);

// The restoring modes (-d, -D, -R) once the flags are parsed: reads the
// archive ("<stdin>" with -i) and restores it below destination (unused
// with -o), then prints the reports. Returns 0; every failure goes through
// fatal.
int run_decompression(const std::string& archive, const std::string& destination);

} // namespace tarvik
