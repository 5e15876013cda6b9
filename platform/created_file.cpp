/*
 * Holds at most one newly made file, as a duplicated folder descriptor, a name and a device and
 * inode pair. Both create functions first let go of any earlier file, then pass the new descriptor
 * to made(), which records these and registers the path for signals. A successful publishAs, keep
 * or remove ends the hold, and an empty name_ marks that nothing is held. The returned descriptor
 * stays the caller's to close.
 */
#include "platform/created_file.h"
#include "platform/signal_cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int CreatedFile::made(int fd, int dirFd, const std::string& name, const std::string& signalPath)
{
    struct stat st {};
    fstat(fd, &st);
    int folder = -1;
    // The folder's own descriptor may be closed before the file is removed.
    if (dirFd != AT_FDCWD && (folder = fcntl(dirFd, F_DUPFD_CLOEXEC, 0)) < 0) {
        // Without its folder's descriptor the file could not be found again for removal, so it is
        // undone here; errno is saved because close and unlinkat may change it.
        const int saved = errno;
        close(fd);
        unlinkat(dirFd, name.c_str(), 0);
        errno = saved;
        return -1;
    }
    folder_ = folder;
    name_ = name;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    signalSlot_ = registerTempFileForSignals(signalPath.c_str());
    return fd;
}

int CreatedFile::create(int dirFd, const std::string& name, const std::string& signalPath)
{
    keep();
    // Lives until the function returns, so made() registers the name while this guard is still in
    // place.
    TempFileCreation creation;
    if (creation.processEnding()) {
        errno = EINTR;
        return -1;
    }
    int fd;
    do
        fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : made(fd, dirFd, name, signalPath);
}

int CreatedFile::createFromPattern(std::string& pattern)
{
    keep();
    TempFileCreation creation;
    if (creation.processEnding()) {
        errno = EINTR;
        return -1;
    }
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    return fd < 0 ? -1 : made(fd, AT_FDCWD, pattern, pattern);
}

bool CreatedFile::publishAs(const std::string& name)
{
    if (name_.empty()) {
        errno = EBADF;
        return false;
    }
    const int folder = folder_ >= 0 ? folder_ : AT_FDCWD;
    if (renameat2(folder, name_.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // a file system that cannot rename without replacing: a new link
        // fails where anything stands, as the rename would have
        if (linkat(folder, name_.c_str(), folder, name.c_str(), 0) != 0)
            return false;
        // The link gave the file a second name; dropping the temporary one completes the move.
        unlinkat(folder, name_.c_str(), 0);
    }
    // Only now: a signal before the rename removes the temporary file, one
    // after it finds nothing under that name.
    keep();
    return true;
}

void CreatedFile::leaveToSignals()
{
    unregisterTempFileForSignals(signalSlot_);
    signalSlot_ = -1;
}

void CreatedFile::keep()
{
    leaveToSignals();
    if (folder_ >= 0)
        close(folder_);
    folder_ = -1;
    name_.clear();
}

void CreatedFile::remove()
{
    if (!name_.empty()) {
        const int saved = errno;
        const int folder = folder_ >= 0 ? folder_ : AT_FDCWD;
        // Device and inode are compared without following links, so another file put under this
        // name since is left in place.
        struct stat st {};
        if (fstatat(folder, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_dev == device_ && st.st_ino == inode_)
            unlinkat(folder, name_.c_str(), 0);
        errno = saved;
    }
    keep();
}

} // namespace platform
