#pragma once
#include <cstdint>
#include <string>

namespace mirel {

// The 8 bytes in front of every compressed file.
struct FileHeader {
    char option = '0';  // the memory option as an ASCII digit
    uint32_t size = 0;  // bytes of the uncompressed file
};

// The largest input the header's signed count holds.
constexpr int64_t kMaxInputSize = 2147483646;

std::string encodeHeader(const FileHeader& h);

// Memory unit in bytes for an option digit '0'..'9'.
inline uint32_t memoryFor(char option) { return uint32_t(1) << (option - '0' + 20); }

// Megabytes the program reports for memory unit `mem`.
inline int32_t reportedMegabytes(uint32_t mem) { return int32_t(3 + 3 * (mem >> 20)); }

} // namespace mirel
