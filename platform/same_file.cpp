/*
 * Compares files by identity, not by name, fetching the status of each side and handing both to
 * one comparison. A side that cannot be examined counts as not the same.
 */
#include "platform/same_file.h"

#include <sys/stat.h>

namespace platform {

namespace {

bool sameIdentity(const struct stat& a, const struct stat& b)
{
    // Inode numbers are unique only within one device, so inode 12 on two disks is two files.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool isSameFile(int openFd, const char* path)
{
    struct stat a;
    struct stat b;
    if (fstat(openFd, &a) != 0 || stat(path, &b) != 0)
        return false;
    return sameIdentity(a, b);
}

bool isSameFile(FILE* open, const char* path) { return isSameFile(fileno(open), path); }

bool isSameFile(const char* pathA, const char* pathB)
{
    struct stat a;
    struct stat b;
    if (stat(pathA, &a) != 0 || stat(pathB, &b) != 0)
        return false;
    return sameIdentity(a, b);
}

} // namespace platform
