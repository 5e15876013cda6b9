/*
 * Makes a single folder with mkdir, which leaves the reason for a failure in errno.
 */
#include "platform/make_directory.h"

#include <sys/stat.h>

namespace platform {

bool makeDirectory(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0;
}

} // namespace platform
