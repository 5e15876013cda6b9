#include "bitpredict/common/file_checks.h"

#include <sys/stat.h>

namespace bitpredict {

bool isSameFile(FILE* input, const char* outputName)
{
    struct stat in {}, out {};
    if (fstat(fileno(input), &in) != 0 || stat(outputName, &out) != 0) return false;
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

bool isDirectory(FILE* file)
{
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace bitpredict
