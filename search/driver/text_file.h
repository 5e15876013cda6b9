#pragma once
// Loading strstr_VORNAX.TXT into the one large text buffer.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vornax {

// 220 MiB. The text holds at most one byte less, so a zero byte always
// follows it for the searchers that stop at one.
constexpr size_t kTextBufferSize = 230686720;
constexpr size_t kLongestText = kTextBufferSize - 1;
// Zero bytes after the buffer: the wide loads of a last window stay inside.
constexpr size_t kTextSlack = 64;

enum class LoadStatus { Loaded, CannotOpen, TooBig, ReadFailed };

struct LoadResult {
    LoadStatus status = LoadStatus::Loaded;
    int32_t length = 0;      // bytes actually read
    int64_t fileLength = 0;  // as the stream reported it
};

// buffer: kTextBufferSize + kTextSlack zero bytes. Reads the file into it
// and turns every carriage return of the text into a zero byte.
LoadResult loadText(const char* path, unsigned char* buffer);

// Every byte 13 of text[0..length) becomes 0.
void zeroCarriageReturns(unsigned char* text, size_t length);

} // namespace vornax
