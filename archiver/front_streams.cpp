/*
 * Closes the stdio files behind the streams, asking ferror first because fclose ends the FILE; a
 * null file counts as success.
 */
#include "archiver/front_streams.h"

namespace tesk {
namespace {

bool closeChecked(FILE*& file)
{
    if (file == nullptr)
        return true;
    const bool bad = std::ferror(file) != 0;
    const bool closeFailed = std::fclose(file) != 0;
    file = nullptr;
    return !bad && !closeFailed;
}

} // namespace

bool File::close() { return closeChecked(file); }
bool FileCount::close() { return closeChecked(file); }

} // namespace tesk
