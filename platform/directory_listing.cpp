/*
 * Lists a folder's entries, filtered by a wildcard and sorted by name, and describes single paths
 * in the same form. Both routes go through describe, which takes the type from the entry itself
 * and, for a link that can be followed, the size, time and identity from its target. listDirectory
 * opens the path and hands over to listDirectoryAt, which reads names through a duplicate
 * descriptor and looks each one up relative to the folder.
 */
#include "platform/directory_listing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Called a second time for a link that can be followed, replacing the link's own figures with its
// target's.
void fillSizes(const struct stat& st, DirectoryEntry& entry)
{
    entry.size = static_cast<int64_t>(st.st_size);
    entry.modifiedTime = static_cast<int64_t>(st.st_mtime);
    entry.device = static_cast<uint64_t>(st.st_dev);
    entry.inode = static_cast<uint64_t>(st.st_ino);
}

EntryType typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryType::RegularFile;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    if (S_ISLNK(mode))
        return EntryType::SymbolicLink;
    return EntryType::Other;
}

// lstat, then for a link a stat of what it points to.
bool describe(int dirFd, const char* name, DirectoryEntry& entry)
{
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    entry.type = typeOf(st.st_mode);
    entry.target = LinkTarget::None;
    entry.targetError = 0;
    fillSizes(st, entry);
    if (entry.type != EntryType::SymbolicLink)
        return true;
    struct stat followed {};
    if (fstatat(dirFd, name, &followed, 0) != 0) {
        // A dangling or unreachable link is still a valid entry: the link's own size, time and
        // identity remain, and the reason goes into targetError.
        entry.target = LinkTarget::Missing;
        entry.targetError = errno;
        return true;
    }
    if (S_ISREG(followed.st_mode))
        entry.target = LinkTarget::File;
    else if (S_ISDIR(followed.st_mode))
        entry.target = LinkTarget::Directory;
    else
        entry.target = LinkTarget::Other;
    fillSizes(followed, entry);
    return true;
}

} // namespace

bool matchesWildcard(const std::string& pattern, const std::string& name)
{
    // Greedy match with one backtrack point: the last '*' seen.
    size_t p = 0;
    size_t n = 0;
    size_t starAt = std::string::npos;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star takes nothing at first and grows by one character at each later mismatch.
            // For pattern "a*c" and name "abcc" it takes "b", matches the first 'c', finds a
            // character left over, and grows to "bc" so that the last 'c' ends both.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool queryEntryAt(int dirFd, const char* name, DirectoryEntry& entry)
{
    if (!describe(dirFd, name, entry))
        return false;
    const std::string path = name;
    // Only the part after the last slash is kept: "a/b" gives "b", and a path ending in a slash
    // gives an empty name.
    const size_t slash = path.find_last_of('/');
    entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}

bool queryEntry(const std::string& path, DirectoryEntry& entry)
{
    return queryEntryAt(AT_FDCWD, path.c_str(), entry);
}

bool listDirectory(const std::string& directory, const std::string& pattern,
                   std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    const std::string dir = directory.empty() ? "." : directory;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool listed = listDirectoryAt(fd, pattern, entries);
    close(fd);
    return listed;
}

bool listDirectoryAt(int dirFd, const std::string& pattern, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    // fdopendir takes the descriptor it is given: a copy leaves dirFd alone.
    const int own = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    DIR* d = fdopendir(own);
    if (d == nullptr) {
        // fdopendir owns the descriptor only when it succeeds, so the copy is closed here.
        close(own);
        return false;
    }
    // The copy shares the reading position: start at the first entry.
    rewinddir(d);
    const bool all = pattern.empty() || pattern == "*";
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (!all && !matchesWildcard(pattern, name))
            continue;
        DirectoryEntry entry;
        // Looked up relative to dirFd, so the folder's own path and its length play no part.
        if (!describe(dirFd, name.c_str(), entry)) {
            if (errno == ENOENT)
                continue; // vanished between readdir and lstat
            // There but not to be described (a folder that may be read
            // but not searched): a listing without it would pass for whole.
            const int error = errno;
            // closedir may change errno, hence the copy taken before it and restored after the
            // list is emptied.
            closedir(d);
            entries.clear();
            errno = error;
            return false;
        }
        entry.name = name;
        entries.push_back(std::move(entry));
    }
    closedir(d);
    // readdir promises no order; comparing names byte by byte makes the listing repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

} // namespace platform
