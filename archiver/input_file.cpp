#include "archiver/input_file.h"

#include "platform/directory_listing.h"
#include "platform/path_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {

FILE* openInput(const std::string& name, bool& regular)
{
    regular = false;
    const int fd = ::open(platform::toSystemPath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    regular = S_ISREG(st.st_mode);
    // Reads block as usual from here on: only the open must not wait.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool isGone(const std::string& name, int error)
{
    if (error != ENOENT && error != ENOTDIR)
        return false;
    platform::DirectoryEntry entry;
    return !platform::queryEntry(platform::toSystemPath(name), entry);
}

} // namespace tesk
