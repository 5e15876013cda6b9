#pragma once
// 64-bit positions and sizes of open stdio streams (the Windows handle calls
// behind _fseeki64, GetFileSize and SetEndOfFile).

#include <cstdint>
#include <cstdio>

namespace platform {

// Flushes, drops buffered data and sets the position. False on failure.
bool seekFile(FILE* file, int64_t offset);
// Size of the open file in bytes, -1 when it cannot be had.
int64_t openFileSize(FILE* file);
// Flushes and cuts (or extends) the file to length bytes. False on failure.
bool truncateFile(FILE* file, int64_t length);

// The largest size a file of this process may reach (RLIMIT_FSIZE), or -1
// when there is no limit.
int64_t fileSizeLimit();
// Makes sure the file can grow to length bytes: the space is reserved
// (the file grows, zero-filled, when it was shorter). False, errno set, when the
// disk or the process's limit does not allow it.
bool reserveFileSpace(FILE* file, int64_t length);

} // namespace platform
