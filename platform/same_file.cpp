#include "platform/same_file.h"

#include <sys/stat.h>

namespace platform {

bool isSameFile(FILE* open, const char* path)
{
    struct stat a;
    struct stat b;
    if (fstat(fileno(open), &a) != 0 || stat(path, &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace platform
