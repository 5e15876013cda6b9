#pragma once
#include <cstdio>

namespace platform {

// True when `path` exists and is the very file that `open` reads (the same
// device and inode, whatever the names), so writing to it would destroy
// the input. Opening with "wb" truncates before anyone could look.
bool isSameFile(FILE* open, const char* path);

} // namespace platform
