#pragma once
// Opening an input without waiting: a FIFO that has no writer would hold a
// plain open forever, before the program could even see that it is no
// file. What stands under the name is looked at on the opened descriptor
// itself, so nothing can be swapped in between.

#include <cstdio>

namespace platform {

// Opens `path` for reading raw bytes; reads block as usual afterwards.
// nullptr with errno set when it cannot be opened, also for a folder
// (EISDIR). `regular` tells whether it is a regular file (also through a
// symbolic link) rather than a device, FIFO or socket: only a regular
// file has a length to take from its end position.
FILE* openInput(const char* path, bool& regular);

} // namespace platform
