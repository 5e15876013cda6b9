#pragma once
#include <cstdint>
#include <cstdio>

#include "bitpredict/grell/grell_failure.h"

namespace grell {

// One sorted run of positions on disk, as 4-byte little-endian values.
// Every write and read-back is checked: a run cut short by a full disk
// would otherwise be merged into a silently wrong block.
class RunFile {
public:
    RunFile() = default;
    ~RunFile();
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // Throws the "tmpfile()" failure when no temporary file can be made.
    void create();
    void writePositions(const int32_t* positions, int32_t count);
    // Makes everything written readable from the start.
    void rewind();
    // The next position, or -1 at the end of the run.
    int32_t read_le32();
    // Throws if any read failed (as opposed to reaching the end), or if
    // what was read so far is not what was written.
    void checkReads() const;

    static GrellFailure writeFailure();
    static GrellFailure readFailure();

private:
    // A digest of the positions in order, kept on both sides.
    static uint64_t digest(uint64_t sum, uint32_t v) { return (sum + v + 1) * 0x9e3779b97f4a7c15ull; }

    FILE* file_ = nullptr;
    uint64_t written_ = 0;
    uint64_t read_ = 0;
};

} // namespace grell
