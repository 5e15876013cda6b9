#pragma once
// Files opened for one sequential pass, optionally past the system's file
// cache (FILE_FLAG_NO_BUFFERING). Unbuffered transfers must use buffers,
// sizes and offsets aligned to the file system's block; callers keep to
// multiples of 64 KiB.

#include <string>

namespace platform {

// Opens an existing file for reading, with the sequential-scan hint. With
// unbuffered, asks for O_DIRECT; where the file system refuses it, the file
// is opened normally and direct is false. -1 (errno set) when it cannot be
// opened.
int openSequentialRead(const std::string& path, bool unbuffered, bool& direct);
// The same for a name inside an open folder (dirFd, or AT_FDCWD), so that
// a walk can open files deeper than the system's path-length limit.
int openSequentialReadAt(int dirFd, const std::string& name, bool unbuffered, bool& direct);

// Gives a file just made for writing the same hint; with unbuffered, asks
// for direct mode only now that the file exists, so that a file system
// refusing it leaves no file made by a failed attempt. True when the file
// is in direct mode.
bool prepareSequentialWrite(int fd, bool unbuffered);

// Turns O_DIRECT on for an open file; false (nothing changed) where the
// file system refuses it.
bool enterDirectMode(int fd);

// Turns O_DIRECT off on an open file, for a transfer the file system would
// not do unbuffered after all. False when the flag could not be changed.
bool leaveDirectMode(int fd);

// Asks the system to drop the file's cached pages: the stand-in for
// unbuffered writing where O_DIRECT is refused.
void dropCachedPages(int fd);

} // namespace platform
