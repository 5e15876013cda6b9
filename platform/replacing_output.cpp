/*
 * Writes to a hidden temporary file and renames it over the target on commit. open works by path
 * and openAt relative to a folder descriptor; both end in streamTemporary, except for devices and
 * the like, which are opened directly and marked inPlace_. folder_ records which way was taken:
 * commit uses renameat when it is 0 or more and plain rename when it is -1. Failure paths save
 * errno around clean-up so that the caller sees the first cause.
 */
#include "platform/replacing_output.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "out/a.txt" gives "out", "/a.txt" gives "/", and a bare name gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t creationMode()
{
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplacingOutput::open(const std::string& target)
{
    // Drops an output still in progress, so one object can be used for several files in turn.
    abandon();
    target_ = target;
    finalPath_ = target;
    inPlace_ = false;

    mode_t mode = creationMode();
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return false;
            }
            // A device or FIFO cannot be replaced by a rename: write into it.
            stream_ = std::fopen(target.c_str(), "wb");
            inPlace_ = stream_ != nullptr;
            return inPlace_;
        }
        // The replacement takes over the old file's permission bits, such as 0640, instead of the
        // default.
        mode = st.st_mode & 07777;
        struct stat link {};
        if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char resolved[PATH_MAX];
            // Renaming over the link would replace the link itself, so the real path becomes the
            // rename's target and its folder holds the temporary file.
            if (realpath(target.c_str(), resolved) == nullptr)
                return false;
            finalPath_ = resolved;
        }
    } else if (errno != ENOENT) {
        // ENOENT just means a new file; another error means that the target's state is unknown.
        return false;
    }

    // For "out/a.txt" the pattern is "out/.a.txt.XXXXXX".
    tempPath_ = folderOf(finalPath_) + "/." + baseOf(finalPath_) + ".XXXXXX";
    const int fd = temp_.createFromPattern(tempPath_);
    if (fd < 0) {
        tempPath_.clear();
        return false;
    }
    return streamTemporary(fd, mode);
}

bool ReplacingOutput::openAt(int dirFd, const std::string& name, const std::string& shown)
{
    abandon();
    target_ = shown;
    finalPath_ = shown;
    inPlace_ = false;

    mode_t mode = creationMode();
    struct stat st {};
    // Looks at a link itself, not at what it points to; a link then goes on to be replaced, with
    // the default mode.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            // O_NOFOLLOW makes this fail if a link has taken the name since the check above.
            const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            stream_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
            if (fd >= 0 && stream_ == nullptr)
                close(fd);
            inPlace_ = stream_ != nullptr;
            return inPlace_;
        }
        if (S_ISREG(st.st_mode))
            mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    // An own duplicate keeps the folder usable until commit, even if the caller closes dirFd
    // first.
    folder_ = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0)
        return false;
    name_ = name;
    // A name near the system's limit leaves room for the suffix.
    const std::string stem = "." + name.substr(0, 200) + ".";
    const std::string shownFolder = folderOf(shown) + "/";
    static unsigned counter = 0;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName_ = stem + std::to_string(getpid()) + "-" + std::to_string(++counter);
        // A path of PATH_MAX or more would not be registered for the signal clean-up; the short
        // form through /proc works while folder_ is open.
        const std::string signalPath = shownFolder.size() + tempName_.size() < PATH_MAX
                                           ? shownFolder + tempName_
                                           : "/proc/self/fd/" + std::to_string(folder_) + "/" + tempName_;
        fd = temp_.create(folder_, tempName_, signalPath);
        // Only a name already taken is worth another try, which gets the next counter value.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int saved = errno;
        closeFolder();
        errno = saved;
        return false;
    }
    tempPath_ = shownFolder + tempName_;
    return streamTemporary(fd, mode);
}

bool ReplacingOutput::streamTemporary(int fd, mode_t mode)
{
    // fchmod sets the exact mode, as the umask does not apply to it.
    fchmod(fd, mode);
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        const int saved = errno;
        close(fd);
        abandon();
        errno = saved;
        return false;
    }
    return true;
}

bool ReplacingOutput::commit()
{
    if (stream_ == nullptr) {
        errno = EBADF;
        return false;
    }
    // A write that failed before this flush leaves only the error flag.
    const bool hadError = std::ferror(stream_) != 0;
    bool ok = std::fflush(stream_) == 0 && !hadError;
    // The error flag may come from an earlier write whose errno is gone; EIO then gives the caller
    // a reason.
    int saved = hadError && errno == 0 ? EIO : errno;
    // Closing can report a late write error, so it is checked before the rename; an earlier error
    // keeps precedence.
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    stream_ = nullptr;
    // Runs only after every byte was flushed and the stream closed without error, so a failed
    // write never replaces the old file.
    if (ok && !inPlace_ &&
        (folder_ >= 0 ? renameat(folder_, tempName_.c_str(), folder_, name_.c_str())
                      : std::rename(tempPath_.c_str(), finalPath_.c_str())) != 0) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        temp_.keep();
        tempPath_.clear();
        closeFolder();
        return true;
    }
    abandon();
    errno = saved;
    return false;
}

void ReplacingOutput::abandon()
{
    // Clean-up calls may change errno, and callers return false right after this with their own
    // reason in it.
    const int saved = errno;
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    temp_.remove();
    tempPath_.clear();
    closeFolder();
    errno = saved;
}

void ReplacingOutput::closeFolder()
{
    if (folder_ >= 0)
        close(folder_);
    // Back to -1, so that a later open and commit take the plain rename path.
    folder_ = -1;
    name_.clear();
    tempName_.clear();
}

} // namespace platform
