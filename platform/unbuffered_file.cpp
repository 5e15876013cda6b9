/*
 * Opens and tunes files for one sequential pass, with O_DIRECT as an extra that may be refused.
 * Both read openers share openWithFallback, while files being written switch mode later through
 * fcntl on the open descriptor. The caller learns from a bool whether direct mode took hold.
 */
#include "platform/unbuffered_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

int openWithFallback(int dirFd, const std::string& path, int flags, bool unbuffered, bool& direct)
{
    direct = false;
    int fd = -1;
    if (unbuffered) {
        do
            fd = openat(dirFd, path.c_str(), flags | O_DIRECT, 0666);
        while (fd < 0 && errno == EINTR);
        // EINVAL is taken as a refusal of O_DIRECT and leads to the plain open below; other
        // errors, such as ENOENT, end here with errno intact.
        if (fd >= 0)
            direct = true;
        else if (errno != EINVAL)
            return -1;
    }
    if (fd < 0) {
        do
            fd = openat(dirFd, path.c_str(), flags, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return -1;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

} // namespace

int openSequentialRead(const std::string& path, bool unbuffered, bool& direct)
{
    return openWithFallback(AT_FDCWD, path, O_RDONLY | O_CLOEXEC, unbuffered, direct);
}

int openSequentialReadAt(int dirFd, const std::string& name, bool unbuffered, bool& direct)
{
    return openWithFallback(dirFd, name, O_RDONLY | O_CLOEXEC, unbuffered, direct);
}

bool prepareSequentialWrite(int fd, bool unbuffered)
{
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return unbuffered && enterDirectMode(fd);
}

bool enterDirectMode(int fd)
{
    // F_SETFL replaces the status flags as a whole, so the current ones are read first and kept.
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
}

bool leaveDirectMode(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_DIRECT) == 0;
}

void dropCachedPages(int fd)
{
    // Length 0 reaches to the end of the file; pages not yet written to disk are not dropped.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

} // namespace platform
