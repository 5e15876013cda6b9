#include "fastarc/extraction.h"

#include "fastarc/archive_format.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "platform/make_directory.h"

#include <vector>

namespace tarvik {

namespace {

std::vector<uint8_t> name_buffer(kNameBufferSize);

void read_or_end(uint8_t* buffer, size_t n)
{
    if (aread(n, buffer) != n)
        fatal("Unexpected end of source file -- try the -R flag to recover");
}

// Name length, name and the byte after it. Names that would not fit the
// buffer, or that would lead out of the destination, are refused.
std::string read_entry_name()
{
    uint8_t length_bytes[4];
    read_or_end(length_bytes, 4);
    const uint32_t n = read_u32_le(length_bytes);
    if (n >= kNameBufferSize)
        fatal("Data error, not recoverable");
    read_or_end(name_buffer.data(), size_t(n) + 1);
    std::string name(reinterpret_cast<const char*>(name_buffer.data()), n);
    if (!is_safe_entry_name(name))
        fatal("Data error, not recoverable");
    return name;
}

} // namespace

void extract_archive(std::string destination, bool to_stdout)
{
    std::string current = destination.empty() && !to_stdout ? "." : destination;
    // Lengths of current before each open "D": a "U" never climbs above
    // the destination.
    std::vector<size_t> open_directories;
    for (;;) {
        uint8_t tag;
        if (aread(1, &tag) == 0)
            return;
        if (tag == kTagDirectory) {
            const std::string name = read_entry_name();
            open_directories.push_back(current.size());
            current += "/" + name;
            print_msg(2, "%s%s%s\n", kClearLine, strip_current_dir_prefix(current).c_str(), "/");
            // -D writes nothing, directories included.
            if (!to_stdout && !settings.test_decompress)
                platform::makeDirectory(current);
        } else if (tag == kTagLeave) {
            if (open_directories.empty())
                fatal("Data error, not recoverable");
            current.resize(open_directories.back());
            open_directories.pop_back();
        } else if (tag == kTagFile) {
            const std::string name = read_entry_name();
            const std::string path = current + "/" + name;
            print_msg(2, "%s    %s\n", kClearLine, name.c_str());
            if (to_stdout) {
                decompress_entry("<stdout>");
            } else {
                if (file_exists(path) && !settings.overwrite)
                    fatal("Destination file '%s' already exists - aborted", path.c_str());
                decompress_entry(path);
            }
        } else {
            fatal("Source file is corrupted - try the -R flag to recover");
        }
    }
}

} // namespace tarvik
