#include "fastarc/recovery.h"

#include "fastarc/archive_format.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "fastarc/thread_buffers.h"

#include <cstring>

namespace tarvik {

namespace {

// A gap this large cannot belong to the current file: the marker found is
// the start of another file.
constexpr uint64_t kForeignGap = 1073741824;

void fill_with_marks(uint64_t gap)
{
    if (settings.test_decompress || skipping_entry())
        return;
    // Never more per write than the I/O layer's largest request allows.
    uint8_t marks[kChunkSlack];
    std::memset(marks, '!', sizeof marks);
    while (gap > 0) {
        const size_t n = gap < sizeof marks ? static_cast<size_t>(gap) : sizeof marks;
        if (awrite(marks, n) != n)
            fatal("Disk full while writing destination file");
        gap -= n;
    }
}

} // namespace

void recover_scan()
{
    if (!settings.recover)
        fatal("Source file is corrupted - try the -R flag to recover");
    uint8_t window[kMarkerSize] = {};
    do {
        uint8_t byte;
        if (aread(1, &byte) != 1) {
            // What was restored so far stays on disk.
            if (!settings.test_decompress && !skipping_entry())
                aclose_write();
            fatal("Unexpected end of source file - destination data and/or files missing");
        }
        std::memmove(window, window + 1, kMarkerSize - 1);
        window[kMarkerSize - 1] = byte;
    } while (std::memcmp(window, kChunkMarker, kMarkerSize) != 0);

    const uint64_t offset = aread_u64();
    const uint64_t restored = restored_in_file();
    const uint64_t gap = offset - restored;
    if (gap >= kForeignGap) {
        print_msg(4, "%sData from other files may be appended to this file\n\n", kClearLine);
    } else {
        fill_with_marks(gap);
        print_msg(4, "%s%s bytes at offset %s bad - replaced with '!'\n\n", kClearLine,
                  format_thousands(static_cast<int64_t>(gap)).c_str(),
                  format_thousands(static_cast<int64_t>(restored)).c_str());
        if (!skipping_entry())
            bad_bytes += gap;
    }
    set_restored_in_file(offset);
}

} // namespace tarvik
