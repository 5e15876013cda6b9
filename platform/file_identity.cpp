/*
 * Turns the result of fstat or stat into a FileIdentity, so that two looks at a file can be
 * compared field by field. Stream, descriptor and path queries all convert through identityOf, and
 * a failed query leaves the caller's identity untouched.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace platform {

namespace {

FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<int64_t>(st.st_size);
    id.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    // Kept beside the seconds so that two writes within the same second can be told apart.
    id.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    id.folder = S_ISDIR(st.st_mode);
    id.regular = S_ISREG(st.st_mode);
    return id;
}

} // namespace

bool identifyOpenFile(FILE* file, FileIdentity& identity)
{
    return identifyDescriptor(fileno(file), identity);
}

bool identifyDescriptor(int fd, FileIdentity& identity)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    identity = identityOf(st);
    return true;
}

bool identifyPath(const std::string& path, FileIdentity& identity)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    identity = identityOf(st);
    return true;
}

bool isFolder(FILE* file)
{
    FileIdentity id;
    // A stream that cannot be queried counts as no folder.
    return identifyOpenFile(file, id) && id.folder;
}

} // namespace platform
