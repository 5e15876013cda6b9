#include "search/driver/text_file.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace vornax {

void zeroCarriageReturns(unsigned char* text, size_t length)
{
    for (unsigned char* p = text; (p = static_cast<unsigned char*>(std::memchr(p, 13, size_t(text + length - p)))) != nullptr; ++p)
        *p = 0;
}

LoadResult loadText(const char* path, unsigned char* buffer)
{
    LoadResult result;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        result.status = LoadStatus::CannotOpen;
        return result;
    }
    // A folder opens here for reading, and its end position is no byte
    // count; it is no more a text than a missing file is.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        result.status = LoadStatus::CannotOpen;
        return result;
    }
    if (fseeko(file, 0, SEEK_END) != 0 || (result.fileLength = ftello(file)) < 0 ||
        fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        result.status = LoadStatus::ReadFailed;
        return result;
    }
    if (result.fileLength > int64_t(kLongestText)) {
        std::fclose(file);
        result.status = LoadStatus::TooBig;
        return result;
    }
    // The count fread returns is the text: a file that shrank since the
    // seek is not taken at its old length.
    const size_t got = std::fread(buffer, 1, size_t(result.fileLength), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        result.status = LoadStatus::ReadFailed;
        return result;
    }
    result.length = int32_t(got);
    zeroCarriageReturns(buffer, got);
    return result;
}

} // namespace vornax
