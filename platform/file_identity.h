#pragma once
// What a file was when a run looked at it: which file it is (device and
// inode), how long it is and when it was last written. A file read in
// several steps is still the one first seen only while all of these stay
// as they were.

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool folder = false;
    bool regular = false;

    bool operator==(const FileIdentity&) const = default;
};

// Of an open file. False, errno set, when it cannot be had.
bool identifyOpenFile(FILE* file, FileIdentity& identity);
bool identifyDescriptor(int fd, FileIdentity& identity);

// Of the file a path leads to (a link is followed, as an open follows it).
bool identifyPath(const std::string& path, FileIdentity& identity);

// True when the open stream is a folder: it opens, and every read fails.
bool isFolder(FILE* file);

} // namespace platform
