#pragma once
// A directory only this process can enter (mode 0700, made by mkdtemp) for
// the temporary files a program would otherwise name predictably in a
// world-writable folder. Made once, on first use, under TMPDIR, else TEMP,
// else /tmp; removed with whatever is left in it when the process exits,
// also when SIGINT, SIGTERM or SIGHUP ends it.

#include <string>

namespace platform {

// The directory's path, or an empty text when it could not be made (the
// reason is then in errno). Safe to call from several threads.
const std::string& privateTempDir();

// Removes the directory and its files now (also registered with atexit).
void removePrivateTempDir();

} // namespace platform
