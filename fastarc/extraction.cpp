#include "fastarc/extraction.h"

#include "fastarc/archive_format.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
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

// Name length, name and the byte after it. Names that would not fit the
// buffer, or that would lead out of the destination, are refused.
std::string read_entry_name()
{
    uint8_t length_bytes[4];
    read_or_end(length_bytes, 4);
    const uint32_t n = read_u32_le(length_bytes);
    if (n >= kNameBufferSize)
        fatal("Data error, not recoverable");
    read_or_end(name_buffer.data(), size_t(n) + 1);
    std::string name(reinterpret_cast<const char*>(name_buffer.data()), n);
    if (!is_safe_entry_name(name))
        fatal("Data error, not recoverable");
    return name;
}

// The folders restored into, each held open from its "D" to its "U", so
// that a tree deeper than the system's path limit is restored whole; -1
// for one that could not be opened (with -D, one that is not there).
class OutputFolders {
public:
    OutputFolders() = default;
    ~OutputFolders()
    {
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;
    void push(int fd) { fds_.push_back(fd); }
    void pop()
    {
        if (fds_.back() >= 0)
            close(fds_.back());
        fds_.pop_back();
    }
    int top() const { return fds_.back(); }

private:
    std::vector<int> fds_;
};

int open_folder(int parent, const std::string& name)
{
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder of a "D" record inside the current one. An existing folder is
// fine; one that cannot be made or opened ends the run, since everything
// the archive holds below it would be lost.
int enter_folder(int parent, const std::string& name, const std::string& shown)
{
    if (settings.test_decompress)
        return parent < 0 ? -1 : open_folder(parent, name);
    if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        fatal("Error creating destination directory '%s' - aborted", shown.c_str());
    const int fd = open_folder(parent, name);
    if (fd < 0)
        fatal("Error creating destination directory '%s' - aborted", shown.c_str());
    return fd;
}

} // namespace

void extract_archive(std::string destination, bool to_stdout)
{
    std::string current = destination.empty() && !to_stdout ? "." : destination;
    // Lengths of current before each open "D": a "U" never climbs above
    // the destination.
    std::vector<size_t> open_directories;
    OutputFolders folders;
    // A destination that cannot be opened shows when its first entry
    // cannot be made.
    if (!to_stdout)
        folders.push(open_folder(AT_FDCWD, current));
    for (;;) {
        uint8_t tag;
        if (aread(1, &tag) == 0)
            return;
        if (tag == kTagDirectory) {
            const std::string name = read_entry_name();
            open_directories.push_back(current.size());
            current += "/" + name;
            print_msg(2, "%s%s%s\n", kClearLine, strip_current_dir_prefix(current).c_str(), "/");
            if (!to_stdout)
                folders.push(enter_folder(folders.top(), name, current));
        } else if (tag == kTagLeave) {
            if (open_directories.empty())
                fatal("Data error, not recoverable");
            current.resize(open_directories.back());
            open_directories.pop_back();
            if (!to_stdout)
                folders.pop();
        } else if (tag == kTagFile) {
            const std::string name = read_entry_name();
            const std::string path = current + "/" + name;
            print_msg(2, "%s    %s\n", kClearLine, name.c_str());
            if (to_stdout) {
                decompress_entry("<stdout>");
            } else {
                // Anything under the name counts, also a file that cannot be
                // read (test decompression makes the same test).
                struct stat st {};
                if (!settings.overwrite && fstatat(folders.top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    fatal("Destination file '%s' already exists - aborted", path.c_str());
                decompress_entry_at(folders.top(), name, path);
            }
        } else {
            fatal("Source file is corrupted - try the -R flag to recover");
        }
    }
}

} // namespace tarvik
