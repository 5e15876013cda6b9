// Loading the text file from whatever stands at its name. Byte 0 chooses
// what that is (a file of the other bytes, a link to one, a folder, nothing,
// a dangling link, a file too long for the buffer); the load must say which
// it was and, for a text, leave exactly its bytes with every carriage return
// zeroed and zero bytes behind them.
#include "search/driver/text_file.h"
#include "tests/fuzz/scratch_tree.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

enum Kind { RegularFile, LinkToFile, Folder, Missing, DanglingLink, TooLong, KindCount };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_scratch::ScratchTree tree;
    // One buffer for the whole run, as the program has; untouched pages
    // cost nothing.
    static unsigned char* buffer =
        static_cast<unsigned char*>(std::calloc(vornax::kTextBufferSize + vornax::kTextSlack, 1));
    static size_t dirty = 0;
    if (buffer == nullptr)
        std::abort();
    // The program loads into a fresh buffer: give each input one.
    std::memset(buffer, 0, dirty);
    dirty = 0;

    if (size == 0)
        return 0;
    const Kind kind = static_cast<Kind>(data[0] % KindCount);
    const uint8_t* text = data + 1;
    const size_t length = size - 1;
    const std::string work = tree.work();
    const std::string path = work + "/strstr_VORNAX.TXT";
    fuzz_scratch::ScratchTree::empty(work);

    switch (kind) {
    case RegularFile:
        fuzz_scratch::writeBytes(path, text, length);
        break;
    case LinkToFile:
        fuzz_scratch::writeBytes(work + "/real.txt", text, length);
        if (symlink("real.txt", path.c_str()) != 0)
            std::abort();
        break;
    case Folder:
        if (mkdir(path.c_str(), 0755) != 0)
            std::abort();
        break;
    case Missing:
        break;
    case DanglingLink:
        if (symlink("gone.txt", path.c_str()) != 0)
            std::abort();
        break;
    case TooLong:
        // Sparse: its length is all that is read.
        fuzz_scratch::writeBytes(path, text, length);
        if (truncate(path.c_str(), off_t(vornax::kLongestText + 1 + length)) != 0)
            std::abort();
        break;
    case KindCount:
        break;
    }

    const vornax::LoadResult r = vornax::loadText(path.c_str(), buffer);
    dirty = vornax::kTextBufferSize;
    switch (kind) {
    case RegularFile:
    case LinkToFile:
        if (r.status != vornax::LoadStatus::Loaded || size_t(r.length) != length)
            __builtin_trap();
        for (size_t i = 0; i < length; ++i)
            if (buffer[i] != (text[i] == 13 ? 0 : text[i]))
                __builtin_trap();
        for (size_t i = length; i < length + vornax::kTextSlack; ++i)
            if (buffer[i] != 0)
                __builtin_trap();
        dirty = length;
        break;
    case Folder:
    case Missing:
    case DanglingLink:
        if (r.status != vornax::LoadStatus::CannotOpen || r.length != 0)
            __builtin_trap();
        dirty = 0;
        break;
    case TooLong:
        // Refused before anything is read into the buffer.
        if (r.status != vornax::LoadStatus::TooBig || r.length != 0 ||
            uint64_t(r.fileLength) != vornax::kLongestText + 1 + length)
            __builtin_trap();
        dirty = 0;
        for (size_t i = 0; i < length; ++i)
            if (buffer[i] != 0)
                __builtin_trap();
        break;
    case KindCount:
        break;
    }
    if (!tree.nothingOutside())
        __builtin_trap();
    return 0;
}
