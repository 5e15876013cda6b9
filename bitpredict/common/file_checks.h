#pragma once
#include <cstdio>

namespace bitpredict {

// True when the open stream is a directory, which opens for reading on
// this system but yields no bytes.
bool isDirectory(FILE* file);

} // namespace bitpredict
