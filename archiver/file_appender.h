#pragma once
// Appends files to a target file, keeping the target open between calls
// with the same name.

#include "format/streams.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tesk {

class FileAppender {
public:
    explicit FileAppender(uint64_t bufferSize = 65536) { buffer.resize(bufferSize); }
    ~FileAppender() { closeTarget(); }
    FileAppender(const FileAppender&) = delete;
    FileAppender& operator=(const FileAppender&) = delete;

    // Copies source (standard input when empty) to the end of target
    // (standard output when empty) and deletes source. Returns the bytes
    // copied; a file that does not open is reported and gives 0. A failed
    // read or write is reported with the file's name and the system's
    // reason, and counts in failures().
    int64_t append(const std::string& target, const std::string& source);

    // Closes the current target; false when writing to it failed.
    bool closeTarget();
    bool failed() const { return failures_ > 0; }
    // Failures so far: a caller tells which append failed by the change.
    int failures() const { return failures_; }
    int64_t openCount() const { return opens_; }

private:
    FILE* target_ = stdout;
    std::string targetName_;
    libtesk::Array<uint8_t> buffer;
    int failures_ = 0;
    bool targetFailed_ = false;  // a write to the current target failed
    int64_t opens_ = 0;

    void fail(const std::string& name);
};

} // namespace tesk
