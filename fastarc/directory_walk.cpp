#include "fastarc/directory_walk.h"
#include "fastarc/run_totals.h"

#include "fastarc/archive_format.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "platform/directory_listing.h"
#include "platform/full_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvik {

namespace {

ArchiveIdentity archive;

bool is_the_archive(const std::string& full, const platform::DirectoryEntry& entry)
{
    for (const FileId& id : archive.files)
        if (entry.device == id.device && entry.inode == id.inode)
            return true;
    // A full path that can match ends in the entry's own name: only those
    // are worth resolving.
    const std::string& path = archive.full_path;
    const std::string last = path.substr(path.find_last_of('/') + 1);
    if (to_lower_string(last) != to_lower_string(entry.name))
        return false;
    return to_lower_string(platform::fullPath(full)) == to_lower_string(path);
}

// The descriptor of a folder of the walk, closed when its walk is done.
class OpenFolder {
public:
    explicit OpenFolder(int fd) : fd_(fd) {}
    ~OpenFolder() { close(fd_); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A folder that is there but cannot be read: its files would be missing
// from the archive unseen. With -C it is skipped, as a file would be.
void folder_cannot_be_opened(const std::string& shown)
{
    if (settings.continue_on_error) {
        print_msg(4, "%s%s: Error opening source directory '%s' - skipped\n", kClearLine, "tarvik", shown.c_str());
        ++skipped_sources;
        return;
    }
    fatal("Error opening source directory '%s' - aborted", shown.c_str());
}

// False for a name that restoring would refuse: with -C it is passed over,
// as a file that cannot be opened would be; otherwise the run ends.
bool name_can_be_stored(const std::string& name, const std::string& shown)
{
    const NameFault fault = entry_name_fault(name, NameForm::OneStep);
    if (fault == NameFault::None)
        return true;
    if (!settings.continue_on_error)
        fatal("%s '%s' - aborted", name_fault_text(fault), shown.c_str());
    print_msg(4, "%s%s: %s '%s' - skipped\n", kClearLine, "tarvik", name_fault_text(fault), shown.c_str());
    ++skipped_sources;
    return false;
}

// The folder name inside parent, open for the walk; -1 when it contributes
// nothing: gone (or no folder), or skipped with -C. follow: whether a link
// under that name is followed (only where the user named the folder).
int open_folder(int parent, const std::string& name, const std::string& shown, bool follow)
{
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            folder_cannot_be_opened(shown);
        return -1;
    }
    // Reading the names needs read permission, their status also search
    // permission: without it the listing would drop every entry unnoticed.
    struct stat st {};
    if (fstatat(fd, ".", &st, 0) != 0) {
        close(fd);
        folder_cannot_be_opened(shown);
        return -1;
    }
    return fd;
}

bool is_folder(const platform::DirectoryEntry& entry)
{
    return entry.type == platform::EntryType::Directory ||
           (entry.type == platform::EntryType::SymbolicLink && entry.target == platform::LinkTarget::Directory);
}

// The files of one open folder, then with -r its subfolders. prefix is the
// folder's path as the messages show it, with a trailing separator (empty
// for the current directory).
void walk_folder(int fd, const std::string& prefix, const std::string& pattern)
{
    std::vector<platform::DirectoryEntry> entries;
    // With -r one listing of everything serves both passes.
    if (!platform::listDirectoryAt(fd, settings.recurse ? "*" : pattern, entries))
        return folder_cannot_be_opened(prefix.empty() ? "." : strip_trailing_separator(prefix));
    for (const platform::DirectoryEntry& entry : entries) {
        if (is_folder(entry))
            continue;
        if (settings.recurse && !platform::matchesWildcard(pattern, entry.name))
            continue;
        const std::string full = prefix + entry.name;
        if (!name_can_be_stored(entry.name, full))
            continue;
        using platform::EntryType;
        using platform::LinkTarget;
        const bool link = entry.type == EntryType::SymbolicLink;
        // A link is opened as what it leads to, like the file itself; a
        // FIFO, socket or device would block or never end.
        if (entry.type == EntryType::Other || (link && entry.target == LinkTarget::Other)) {
            source_cannot_be_opened(full);
            continue;
        }
        const bool missing = link && entry.target == LinkTarget::Missing;
        if (!missing && is_the_archive(full, entry))
            continue;
        compress_entry_at(fd, full, entry.name);
    }

    if (!settings.recurse)
        return;
    for (const platform::DirectoryEntry& entry : entries) {
        const std::string full = prefix + entry.name;
        if (entry.type == platform::EntryType::SymbolicLink && entry.target == platform::LinkTarget::Directory) {
            print_msg(4, "%s%s: Link to directory '%s' - not entered\n", kClearLine, "tarvik", full.c_str());
            continue;
        }
        if (entry.type != platform::EntryType::Directory)
            continue;
        if (!name_can_be_stored(entry.name, full))
            continue;
        write_dir_record(entry.name);
        print_msg(2, "%s%s%s\n", kClearLine, full.c_str(), "/");
        const int child = open_folder(fd, entry.name, full, false);
        if (child >= 0) {
            OpenFolder folder(child);
            walk_folder(folder.fd(), full + "/", pattern);
        }
        const uint8_t leave = kTagLeave;
        write_exact(&leave, 1);
    }
}

} // namespace

void set_archive_identity(const ArchiveIdentity& identity)
{
    archive = identity;
}

SourcePattern split_source_pattern(const std::string& source)
{
    if (is_directory(source))
        return {source, ""};
    const std::string p = strip_current_dir_prefix(source);
    const size_t last = p.find_last_of("/\\");
    if (last == std::string::npos)
        return {"", p};
    return {p.substr(0, last), p.substr(last + 1)};
}

std::string dir_or_current(const std::string& s)
{
    return s.empty() ? "./" : s;
}

std::string strip_dot_backslash(const std::string& s)
{
    if (s.size() >= 2 && s[0] == '.' && s[1] == '\\')
        return s.substr(2);
    return s;
}

void write_dir_record(const std::string& name)
{
    write_entry_record(kTagDirectory, name);
}

void compress_directory(std::string dir, std::string pattern)
{
    dir = strip_dot_backslash(dir);
    const std::string prefix = dir.empty() ? "" : strip_trailing_separator(dir) + "/";
    if (!dir.empty())
        print_msg(2, "%s%s%s\n", kClearLine, dir.c_str(), "/");
    // The folder the user named is opened even through a link.
    const int fd = open_folder(AT_FDCWD, dir_or_current(prefix), dir.empty() ? "." : dir, true);
    if (fd < 0)
        return;
    OpenFolder folder(fd);
    walk_folder(folder.fd(), prefix, pattern);
}

} // namespace tarvik
