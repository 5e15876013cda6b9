/*
 * Works on the descriptor under a stdio stream while keeping the stream's buffer in step: the
 * calls that move, cut or grow the file flush first. reserveFileSpace builds on the size and limit
 * queries before it asks the system for the missing part.
 */
#include "platform/file_position.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool seekFile(FILE* file, int64_t offset)
{
    if (file == nullptr || offset < 0)
        return false;
    if (std::fflush(file) != 0)
        return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Reads the size from the descriptor, so bytes still waiting in the stream's buffer are not
// counted.
int64_t openFileSize(FILE* file)
{
    if (file == nullptr)
        return -1;
    struct stat st {};
    if (fstat(fileno(file), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool truncateFile(FILE* file, int64_t length)
{
    if (file == nullptr || length < 0)
        return false;
    if (std::fflush(file) != 0)
        return false;
    return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

int64_t fileSizeLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<int64_t>(limit.rlim_cur);
}

bool reserveFileSpace(FILE* file, int64_t length)
{
    if (file == nullptr || length < 0 || std::fflush(file) != 0)
        return false;
    const int64_t limit = fileSizeLimit();
    // Checked up front so that the caller gets EFBIG; growing past the limit can raise SIGXFSZ,
    // whose default action ends the process.
    if (limit >= 0 && length > limit) {
        errno = EFBIG;
        return false;
    }
    const int64_t size = openFileSize(file);
    if (size < 0)
        return false;
    // A longer file is not cut, and posix_fallocate is not asked for a zero length, which it
    // rejects.
    if (length <= size)
        return true;
    // posix_fallocate returns its error and leaves errno alone; callers
    // print errno.
    const int error = posix_fallocate(fileno(file), static_cast<off_t>(size), static_cast<off_t>(length - size));
    if (error != 0)
        errno = error;
    return error == 0;
}

} // namespace platform
