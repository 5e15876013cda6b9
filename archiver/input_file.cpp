/*
 * Opens input files by tesk name and tells deleted files from unreadable ones.
 */
#include "archiver/input_file.h"

#include "platform/directory_listing.h"
#include "platform/input_file.h"
#include "platform/path_text.h"

#include <cerrno>

namespace tesk {

FILE* openInput(const std::string& name, bool& regular)
{
    return platform::openInput(platform::toSystemPath(name).c_str(), regular);
}

bool isGone(const std::string& name, int error)
{
    // Other errors, such as EACCES, do not show absence, so the entry is not even queried.
    if (error != ENOENT && error != ENOTDIR)
        return false;
    platform::DirectoryEntry entry;
    return !platform::queryEntry(platform::toSystemPath(name), entry);
}

} // namespace tesk
