/*
 * Makes a temporary stream whose name is removed before the caller sees it, so the open descriptor
 * alone keeps the data alive.
 */
#include "platform/anonymous_temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace platform {

FILE* openAnonymousTempFile()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir && *dir) ? dir : "/tmp";
    path += "/tmpXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return nullptr;
    unlink(path.c_str());
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        // close may overwrite errno, and the caller needs the reason fdopen gave.
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return file;
}

} // namespace platform
