/*
 * Asks fstat about the open descriptor; a failed call counts as no directory.
 */
#include "bitpredict/common/file_checks.h"

#include <sys/stat.h>

namespace bitpredict {

bool isDirectory(FILE* file)
{
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace bitpredict
