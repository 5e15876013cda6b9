#pragma once
// The Windows find-first/find-next enumeration by pattern, over
// opendir/readdir and lstat, and the way the Windows open sees a symbolic
// link: as whatever it points to.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class EntryType { RegularFile, Directory, SymbolicLink, Other };

// What a symbolic link leads to when it is followed.
enum class LinkTarget {
    None,         // not a link
    File,         // a regular file: open it as that file
    Directory,    // a folder: never entered (a link to "." would loop)
    Missing,      // nothing there, or it cannot be reached: a file that does not open
    Other,        // a device, FIFO or socket
};

struct DirectoryEntry {
    std::string name;      // base name only
    EntryType type;        // from lstat: the entry itself
    LinkTarget target = LinkTarget::None;
    int targetError = 0;   // errno of following a link whose target is Missing
    int64_t size;          // bytes, for regular files and links to them (the target's)
    int64_t modifiedTime;  // seconds since the epoch (a link's: its target's)
    uint64_t device;       // a link's: its target's
    uint64_t inode;
};

// True when name matches pattern by the Windows rule: '*' stands for any
// run of characters, '?' for one; every other character, '[' and '\'
// included, stands for itself. No special case for a leading '.'.
bool matchesWildcard(const std::string& pattern, const std::string& name);

// The entries of directory whose base name matches pattern (empty pattern
// or "*" for all), sorted by name, without "." and "..". Types come from
// lstat; for a symbolic link, target says what it leads to.
// False (and an empty list) when the directory cannot be read.
bool listDirectory(const std::string& directory, const std::string& pattern,
                   std::vector<DirectoryEntry>& entries);

// The same listing for an open folder (dirFd stays open and the caller's),
// so that a walk can go deeper than the system's path-length limit.
bool listDirectoryAt(int dirFd, const std::string& pattern, std::vector<DirectoryEntry>& entries);

// lstat of one path, with the link's target filled as by listDirectory.
// False (errno set) when the name itself does not exist or cannot be queried.
bool queryEntry(const std::string& path, DirectoryEntry& entry);

// The same for a name inside an open folder (dirFd, or AT_FDCWD), so that
// a walk can go deeper than the system's path-length limit.
bool queryEntryAt(int dirFd, const char* name, DirectoryEntry& entry);

} // namespace platform
