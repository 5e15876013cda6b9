#pragma once
// The Windows find-first/find-next enumeration by pattern, over
// opendir/readdir, fnmatch and lstat.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class EntryType { RegularFile, Directory, SymbolicLink, Other };

struct DirectoryEntry {
    std::string name;      // base name only
    EntryType type;
    int64_t size;          // bytes, for regular files
    int64_t modifiedTime;  // seconds since the epoch
    uint64_t device;
    uint64_t inode;
};

// The entries of directory whose base name matches pattern (fnmatch
// wildcards '*' and '?'; empty pattern or "*" for all), sorted by name,
// without "." and "..". Types come from lstat: links are never followed.
// False (and an empty list) when the directory cannot be read.
bool listDirectory(const std::string& directory, const std::string& pattern,
                   std::vector<DirectoryEntry>& entries);

// lstat of one path. False when it does not exist or cannot be queried.
bool queryEntry(const std::string& path, DirectoryEntry& entry);

} // namespace platform
