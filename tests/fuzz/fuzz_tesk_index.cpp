// The archive index reader on arbitrary bytes: damage costs an attempt and
// reading goes on, but it always ends, and never reads or writes out of
// bounds.
#include "archiver/archive_index.h"

#include "tests/fuzz/tesk_quiet_target.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (f == nullptr)
        return 0;
    tesk::SegmentList records;
    tesk::readArchiveIndex(f, false, records);
    std::fclose(f);
    int64_t total = 0;
    for (const tesk::SegmentInfo& r : records)
        total += r.csize;
    if (total > static_cast<int64_t>(size))
        __builtin_trap(); // the rows never account for more bytes than there are
    return 0;
}
