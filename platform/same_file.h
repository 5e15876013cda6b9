#pragma once
#include <cstdio>

namespace platform {

// True when `path` exists and is the very file that `open` reads (the same
// device and inode, whatever the names), so writing to it would destroy
// the input. Opening with "wb" truncates before anyone could look.
bool isSameFile(FILE* open, const char* path);

// The same test for an open descriptor.
bool isSameFile(int openFd, const char* path);

// True when both paths exist and name one file (same device and inode:
// "./a", "sub/../a", a hard link or a symbolic link to it are all "a").
bool isSameFile(const char* pathA, const char* pathB);

} // namespace platform
