#pragma once
// An output file that replaces what stands under its name only once it is
// complete. The bytes go to a new temporary file beside the target (same
// folder, so the final rename is atomic); commit() renames it over the
// target; anything else removes the temporary file and leaves the old one
// as it was. A target that exists and is not a regular file (a device, a
// FIFO) is written directly and never removed. A symbolic link to a
// regular file keeps the link: the file it points to is replaced.

#include "platform/created_file.h"

#include <cstdio>
#include <string>

namespace platform {

class ReplacingOutput {
public:
    ReplacingOutput() = default;
    ~ReplacingOutput() { abandon(); }
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;

    // Opens for binary writing. False with errno set when it cannot.
    bool open(const std::string& target);
    // The same for name inside the open folder dirFd, where a link that
    // stands under the name is itself replaced, never followed: restoring
    // into a folder writes only inside it. shown is the target as a path,
    // for messages and for the signals' clean-up of the temporary file.
    bool openAt(int dirFd, const std::string& name, const std::string& shown);

    FILE* stream() const { return stream_; }
    // True when the bytes go straight to the target (not a regular file).
    bool writesInPlace() const { return inPlace_; }
    const std::string& target() const { return target_; }

    // Flushes, closes and renames over the target. False with errno set
    // when any of that fails; the temporary file is then removed.
    bool commit();

    // Closes and removes the temporary file (nothing else). Safe to repeat.
    void abandon();

private:
    // The temporary file just made, as the stream written; its mode that
    // of the file it replaces.
    bool streamTemporary(int fd, mode_t mode);
    void closeFolder();

    FILE* stream_ = nullptr;
    std::string target_;     // the name the caller gave
    std::string finalPath_;  // what the rename replaces (a link's target)
    std::string tempPath_;
    int folder_ = -1;        // openAt: a copy of the folder's descriptor
    std::string name_;       // openAt: the name replaced in it
    std::string tempName_;   // openAt: the temporary file's name in it
    CreatedFile temp_;
    bool inPlace_ = false;
};

} // namespace platform
