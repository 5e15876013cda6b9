#include "fastarc/recovery.h"

#include "fastarc/archive_format.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "fastarc/thread_buffers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {

// A gap this large cannot belong to the current file: the marker found is
// the start of another file.
constexpr uint64_t kForeignGap = 1073741824;

// No file reaches 2^63 - 1 bytes: a chunk that claims to start there or
// beyond lies outside every file, so its record is damaged too.
constexpr uint64_t kFirstImpossibleOffset = INT64_MAX;

// The source read byte by byte, with bytes taken back read again first.
class ScanInput {
public:
    bool next(uint8_t& byte)
    {
        if (replay_at_ < replay_.size()) {
            byte = replay_[replay_at_++];
            return true;
        }
        return aread(1, &byte) == 1;
    }
    void take_back(const uint8_t* bytes, size_t n)
    {
        replay_.erase(replay_.begin(), replay_.begin() + static_cast<std::ptrdiff_t>(replay_at_));
        replay_.insert(replay_.begin(), bytes, bytes + n);
        replay_at_ = 0;
    }

private:
    std::vector<uint8_t> replay_;
    size_t replay_at_ = 0;
};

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
    ScanInput input;
    uint8_t window[kMarkerSize] = {};
    uint64_t offset = 0;
    for (;;) {
        do {
            uint8_t byte;
            if (!input.next(byte)) {
                // What was restored so far stays on disk.
                if (!settings.test_decompress && !skipping_entry())
                    aclose_write();
                fatal("Unexpected end of source file - destination data and/or files missing");
            }
            std::memmove(window, window + 1, kMarkerSize - 1);
            window[kMarkerSize - 1] = byte;
        } while (std::memcmp(window, kChunkMarker, kMarkerSize) != 0);

        uint8_t bytes[8];
        for (uint8_t& byte : bytes)
            if (!input.next(byte))
                fatal("Unexpected end of source file -- try the -R flag to recover");
        offset = 0;
        for (int i = 7; i >= 0; --i)
            offset = (offset << 8) | bytes[i];
        if (offset < kFirstImpossibleOffset)
            break;
        // Not a chunk of this or any file: the scan goes on from the byte
        // after the marker, so a marker among these bytes is still found.
        input.take_back(bytes, sizeof bytes);
    }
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
