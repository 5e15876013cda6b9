#pragma once
// Opening a user's file that tesk reads (to compare it or to plan its
// pieces): never waiting on a FIFO, never reading a folder as a file, and
// telling a file that is gone from one that is there but cannot be read.

#include <cstdio>
#include <string>

namespace tesk {

// Opens name for binary reading. nullptr with errno set when it does not
// open (EISDIR for a folder). regular says whether it is a regular file;
// a FIFO or a device is opened without waiting, and its caller decides
// whether to read it.
FILE* openInput(const std::string& name, bool& regular);

// True when an open that failed with error means the file is gone: ENOENT
// or ENOTDIR, and no entry stands at the name (a link whose target is
// missing is a file that cannot be opened, not one that was deleted).
bool isGone(const std::string& name, int error);

} // namespace tesk
