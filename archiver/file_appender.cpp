/*
 * Joins files by copying each source to the end of a target that stays open while calls name the
 * same one. append switches targets through closeTarget, and both report through fail, whose count
 * tells a caller whether its own call went wrong. targetFailed_ carries a failed copy forward to
 * the closeTarget result.
 */
#include "archiver/file_appender.h"

#include "archiver/errors.h"
#include "archiver/file_routines.h"
#include "archiver/settings.h"

#include "platform/path_text.h"

namespace tesk {

void FileAppender::fail(const std::string& name)
{
    // printed where it happens, while errno still tells why
    printSystemError(name.empty() ? "standard output" : name.c_str());
    ++failures_;
}

bool FileAppender::closeTarget()
{
    const int before = failures_;
    if (target_ != stdout && target_ != nullptr) {
        if (std::fclose(target_) != 0)
            fail(targetName_);
    } else if (target_ == stdout && std::fflush(stdout) != 0) {
        fail(std::string());
    }
    // Falling back to stdout means a second call, the destructor's included, only flushes and
    // closes no file twice.
    target_ = stdout;
    // An earlier failed append makes this false even when the close itself succeeds.
    return failures_ == before && !targetFailed_;
}

int64_t FileAppender::append(const std::string& target, const std::string& source)
{
    if (settings.verbose)
        std::fprintf(stderr, "Appending to %s from %s", target.c_str(), source.c_str());
    FILE* in = source.empty() ? stdin : openFile(source, "rb");
    if (in == nullptr) {
        fail(source);
        return 0;
    }
    if (target != targetName_ || target_ == nullptr) {
        closeTarget();
        targetName_ = target;
        targetFailed_ = false;
        // An empty target needs no open, since closeTarget has just left target_ at stdout.
        if (!target.empty()) {
            target_ = openFile(target, "ab");
            ++opens_;
        }
        if (target_ == nullptr) {
            fail(target);
            if (in != stdin)
                std::fclose(in);
            // With the name cleared, the next append to this target tries to open it again instead
            // of writing to stdout.
            targetName_.clear();
            target_ = stdout;
            return 0;
        }
    }
    const int before = failures_;
    int64_t total = 0;
    char* data = reinterpret_cast<char*>(&buffer[0]);
    const size_t chunk = static_cast<size_t>(buffer.size());
    size_t n;
    while ((n = std::fread(data, 1, chunk, in)) > 0) {
        if (std::fwrite(data, 1, n, target_) != n) {
            fail(target);
            break;
        }
        total += static_cast<int64_t>(n);
        if (settings.verbose)
            std::fprintf(stderr, ".");
    }
    // fread gives 0 at the end and on an error alike; ferror tells them apart.
    if (failures_ == before && std::ferror(in))
        fail(source);
    // Flushing here makes a write error held back by buffering count against this append, not a
    // later one.
    if (failures_ == before && std::fflush(target_) != 0)
        fail(target);
    if (failures_ != before)
        targetFailed_ = true;
    if (in != stdin) {
        std::fclose(in);
        deleteFile(source);
    }
    if (settings.verbose)
        std::fprintf(stderr, "\n");
    return total;
}

} // namespace tesk
