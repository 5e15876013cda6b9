#include "archiver/file_appender.h"

#include "archiver/errors.h"
#include "archiver/file_routines.h"
#include "archiver/settings.h"

#include "platform/path_text.h"

namespace tesk {

bool FileAppender::closeTarget()
{
    bool ok = true;
    if (target_ != stdout && target_ != nullptr) {
        ok = std::ferror(target_) == 0;
        ok = std::fclose(target_) == 0 && ok;
    } else if (target_ == stdout) {
        ok = std::fflush(stdout) == 0;
    }
    target_ = stdout;
    if (!ok)
        failed_ = true;
    return ok;
}

int64_t FileAppender::append(const std::string& target, const std::string& source)
{
    if (settings.verbose)
        std::fprintf(stderr, "Appending to %s from %s", target.c_str(), source.c_str());
    FILE* in = source.empty() ? stdin : openFile(source, "rb");
    if (in == nullptr) {
        printSystemError(source.c_str());
        failed_ = true;
        return 0;
    }
    if (target != targetName_ || target_ == nullptr) {
        targetName_ = target;
        closeTarget();
        if (!target.empty()) {
            target_ = openFile(target, "ab");
            ++opens_;
        }
        if (target_ == nullptr) {
            printSystemError(target.c_str());
            if (in != stdin)
                std::fclose(in);
            failed_ = true;
            targetName_.clear();
            target_ = stdout;
            return 0;
        }
    }
    int64_t total = 0;
    char* data = reinterpret_cast<char*>(&buffer[0]);
    const size_t chunk = static_cast<size_t>(buffer.size());
    size_t n;
    while ((n = std::fread(data, 1, chunk, in)) > 0) {
        if (std::fwrite(data, 1, n, target_) != n) {
            failed_ = true;
            break;
        }
        total += static_cast<int64_t>(n);
        if (settings.verbose)
            std::fprintf(stderr, ".");
    }
    if (std::ferror(in))
        failed_ = true;
    if (std::fflush(target_) != 0)
        failed_ = true;
    if (in != stdin) {
        std::fclose(in);
        deleteFile(source);
    }
    if (settings.verbose)
        std::fprintf(stderr, "\n");
    return total;
}

} // namespace tesk
