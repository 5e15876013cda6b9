#include "fastarc/extraction.h"

#include "fastarc/archive_format.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvik {

namespace {

std::vector<uint8_t> name_buffer(kNameBufferSize);

void read_or_end(uint8_t* buffer, size_t n)
{
    if (aread(n, buffer) != n)
        fatal("Unexpected end of source file -- try the -R flag to recover");
}

// Name length, name and the byte after it. A name that would not fit the
// buffer cannot be read past, so the archive ends there.
std::string read_entry_name()
{
    uint8_t length_bytes[4];
    read_or_end(length_bytes, 4);
    const uint32_t n = read_u32_le(length_bytes);
    if (n >= kNameBufferSize)
        fatal("Data error, not recoverable");
    read_or_end(name_buffer.data(), size_t(n) + 1);
    return std::string(reinterpret_cast<const char*>(name_buffer.data()), n);
}

// An entry of the archive that is not restored. The rest of the archive
// still is, and the run fails at its end.
void entry_not_restored(NameFault fault, const std::string& name)
{
    print_msg(4, "%s%s: %s '%s' - not restored\n", kClearLine, "tarvik", name_fault_text(fault), name.c_str());
    ++unrestored_entries;
}

void link_not_entered(const std::string& shown)
{
    print_msg(4, "%s%s: Link in place of directory '%s' - its files not restored\n", kClearLine, "tarvik",
              shown.c_str());
    ++unrestored_entries;
}

// Open folders, each closed when it is left or when the holder goes: -1
// for one that is not there (with -D, or one that could not be opened),
// kSkipped for one whose entries are not restored.
constexpr int kSkipped = -2;

class OpenFolders {
public:
    OpenFolders() = default;
    ~OpenFolders()
    {
        while (!fds_.empty())
            pop();
    }
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;
    void push(int fd) { fds_.push_back(fd); }
    void pop()
    {
        if (fds_.back() >= 0)
            close(fds_.back());
        fds_.pop_back();
    }
    int top() const { return fds_.back(); }
    bool skipped() const { return fds_.back() == kSkipped; }

private:
    std::vector<int> fds_;
};

bool is_link(int parent, const std::string& name)
{
    struct stat st {};
    return parent >= 0 && fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// A folder below the destination, never through a link that stands in its
// place: kSkipped (and said so) for a link, -1 for what is not a folder.
int open_step(int parent, const std::string& name, const std::string& shown)
{
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || !is_link(parent, name))
        return fd;
    link_not_entered(shown);
    return kSkipped;
}

// The folder of a "D" record inside the current one. An existing folder is
// fine; one that cannot be made or opened ends the run, since everything
// the archive holds below it would be lost.
int enter_folder(int parent, const std::string& name, const std::string& shown)
{
    if (parent == -1 && settings.test_decompress)
        return -1;
    if (!settings.test_decompress && mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        fatal("Error creating destination directory '%s' - aborted", shown.c_str());
    const int fd = open_step(parent, name, shown);
    if (fd == -1 && !settings.test_decompress)
        fatal("Error creating destination directory '%s' - aborted", shown.c_str());
    return fd;
}

// A file's stored name below the current folder: its steps are opened one
// by one, each relative to the one before, and its bytes go to the last.
void restore_file(int folder, const std::string& current, const std::string& name)
{
    const std::vector<std::string> steps = entry_name_steps(name);
    OpenFolders path_folders;
    std::string path = current;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        path += "/" + steps[i];
        folder = folder < 0 ? -1 : open_step(folder, steps[i], path);
        if (folder == kSkipped)
            return skip_entry();
        path_folders.push(folder);
    }
    const std::string& file = steps.back();
    path += "/" + file;
    // Anything under the name counts, also a file that cannot be read or
    // a link (test decompression makes the same test).
    struct stat st {};
    if (!settings.overwrite && folder >= 0 && fstatat(folder, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        fatal("Destination file '%s' already exists - aborted", path.c_str());
    decompress_entry_at(folder, file, path);
}

} // namespace

void extract_archive(std::string destination, bool to_stdout)
{
    std::string current = destination.empty() && !to_stdout ? "." : destination;
    // Lengths of current before each open "D": a "U" never climbs above
    // the destination.
    std::vector<size_t> open_directories;
    OpenFolders folders;
    // A destination that cannot be opened shows when its first entry
    // cannot be made. The user named it, so a link is followed here.
    if (!to_stdout)
        folders.push(openat(AT_FDCWD, current.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (;;) {
        uint8_t tag;
        if (aread(1, &tag) == 0)
            return;
        if (tag == kTagDirectory) {
            const std::string name = read_entry_name();
            open_directories.push_back(current.size());
            current += "/" + name;
            print_msg(2, "%s%s%s\n", kClearLine, strip_current_dir_prefix(current).c_str(), "/");
            if (to_stdout)
                continue;
            const NameFault fault = entry_name_fault(name, NameForm::OneStep);
            if (folders.skipped()) {
                folders.push(kSkipped);
            } else if (fault != NameFault::None) {
                entry_not_restored(fault, name);
                folders.push(kSkipped);
            } else {
                folders.push(enter_folder(folders.top(), name, current));
            }
        } else if (tag == kTagLeave) {
            if (open_directories.empty())
                fatal("Data error, not recoverable");
            current.resize(open_directories.back());
            open_directories.pop_back();
            if (!to_stdout)
                folders.pop();
        } else if (tag == kTagFile) {
            const std::string name = read_entry_name();
            print_msg(2, "%s    %s\n", kClearLine, name.c_str());
            // Standard output takes the bytes whatever the name.
            const NameFault fault = entry_name_fault(name, NameForm::Path);
            if (to_stdout) {
                decompress_entry("<stdout>");
            } else if (folders.skipped()) {
                skip_entry();
            } else if (fault != NameFault::None) {
                entry_not_restored(fault, name);
                skip_entry();
            } else {
                restore_file(folders.top(), current, name);
            }
        } else {
            fatal("Source file is corrupted - try the -R flag to recover");
        }
    }
}

} // namespace tarvik
