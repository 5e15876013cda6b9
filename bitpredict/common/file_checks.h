#pragma once
#include <cstdio>

namespace bitpredict {

// True when `outputName` names the very file `input` reads (same device
// and inode, whatever the path): opening it for writing would destroy the
// input before it is read.
bool isSameFile(FILE* input, const char* outputName);

// True when the open stream is a directory, which opens for reading on
// this system but yields no bytes.
bool isDirectory(FILE* file);

} // namespace bitpredict
