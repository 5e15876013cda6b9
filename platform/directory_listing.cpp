#include "platform/directory_listing.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>  // no FNM_PERIOD: Windows patterns match dot files too
#include <sys/stat.h>

namespace platform {

namespace {

void fill(const struct stat& st, DirectoryEntry& entry)
{
    if (S_ISREG(st.st_mode))
        entry.type = EntryType::RegularFile;
    else if (S_ISDIR(st.st_mode))
        entry.type = EntryType::Directory;
    else if (S_ISLNK(st.st_mode))
        entry.type = EntryType::SymbolicLink;
    else
        entry.type = EntryType::Other;
    entry.size = static_cast<int64_t>(st.st_size);
    entry.modifiedTime = static_cast<int64_t>(st.st_mtime);
    entry.device = static_cast<uint64_t>(st.st_dev);
    entry.inode = static_cast<uint64_t>(st.st_ino);
}

} // namespace

bool queryEntry(const std::string& path, DirectoryEntry& entry)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    const size_t slash = path.find_last_of('/');
    entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
    fill(st, entry);
    return true;
}

bool listDirectory(const std::string& directory, const std::string& pattern,
                   std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    const std::string dir = directory.empty() ? "." : directory;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return false;
    const bool all = pattern.empty() || pattern == "*";
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (!all && fnmatch(pattern.c_str(), name.c_str(), 0) != 0)
            continue;
        DirectoryEntry entry;
        struct stat st {};
        const std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
        if (lstat(path.c_str(), &st) != 0)
            continue; // vanished between readdir and lstat
        entry.name = name;
        fill(st, entry);
        entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

} // namespace platform
