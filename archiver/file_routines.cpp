/*
 * Wraps file access, temporary names and path splitting for names written with either separator.
 * Names go through toSystemPath just before they reach the system, while the text helpers work on
 * the string alone and never touch the disk.
 */
#include "archiver/file_routines.h"

#include "archiver/errors.h"
#include "archiver/settings.h"

#include "platform/file_position.h"
#include "platform/path_text.h"
#include "platform/private_temp_dir.h"

#include <unistd.h>

namespace tesk {

FILE* openFile(const std::string& name, const char* mode)
{
    return std::fopen(platform::toSystemPath(name).c_str(), mode);
}

bool fseek64(FILE* file, int64_t offset) { return platform::seekFile(file, offset); }

int64_t fileSize(FILE* file) { return platform::openFileSize(file); }

// Existing means opening for reading: a file that stands there but cannot be read counts as
// missing.
bool fileExists(const std::string& name)
{
    FILE* f = openFile(name, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// A name that does not open for reading is passed over silently; only a failed removal is
// reported.
void deleteFile(const std::string& name)
{
    FILE* f = openFile(name, "rb");
    if (f == nullptr)
        return;
    std::fclose(f);
    if (settings.verbose)
        std::fprintf(stderr, "Deleting %s\n", name.c_str());
    if (std::remove(platform::toSystemPath(name).c_str()) != 0)
        printSystemError(name.c_str());
}

std::string tempDirectory() { return platform::privateTempDir(); }

// The process number keeps runs apart and the job number keeps jobs apart: job 3 of process 120
// gets "tesktmp120_3". The same job always gets the same name within a run, which is how
// joinExtractedPieces finds what extractJob wrote.
std::string tempFileName(int job)
{
    std::string dir = platform::privateTempDir();
    if (dir.empty())
        return std::string(); // no private directory: no name that could be misused
    if (dir.back() != '\\')
        dir += '\\';
    return dir + "tesktmp" + intToString(getpid()) + "_" + intToString(job);
}

std::string intToString(int64_t n)
{
    return std::to_string(n);
}

// A drive prefix ("c:") is no part of a path here: "c:notes.txt" is a
// file of that name in the current folder, found, stored and restored so.
std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the separator, so this prefix plus baseName gives the path back: "a/b.txt" splits into
// "a/" and "b.txt".
std::string directoryPrefix(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string substring(const std::string& text, int64_t start, int64_t length)
{
    // The part before the text is cut off the length: start -2 with length 5 becomes start 0 with
    // length 3.
    if (start < 0) {
        length += start;
        start = 0;
    }
    const int64_t size = static_cast<int64_t>(text.size());
    if (start >= size || length <= 0)
        return std::string();
    // Comparing with what remains avoids start + length, which could overflow for a huge length.
    if (length > size - start)
        length = size - start;
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

std::string substring(const std::string& text, int64_t start)
{
    return substring(text, start, static_cast<int64_t>(text.size()));
}

} // namespace tesk
