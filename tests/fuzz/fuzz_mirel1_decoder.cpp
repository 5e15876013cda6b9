// Decodes arbitrary bytes as a mirel1 file. The header is checked as the
// program does, but the model always gets the smallest memory setting so
// each input stays cheap. Then the input, taken as a file to compress, is
// coded and its stream cut short at its end: a cut stream is refused,
// unless it is itself the whole stream that the bytes it decodes to code
// to (no check can tell those apart).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bitpredict/mirel/mirel_codec.h"

namespace {

constexpr uint32_t kMemory = 1u << 20;

std::string contents(FILE* f)
{
    std::string bytes;
    rewind(f);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
    return bytes;
}

// The coded stream of bytes, without the header.
std::string encoded(const std::string& bytes)
{
    FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (bytes.empty())
        in = fopen("/dev/null", "rb");
    FILE* out = tmpfile();
    if (in == nullptr || out == nullptr)
        abort();
    if (mirel::encodeBytes(in, static_cast<int64_t>(bytes.size()), out, kMemory) != mirel::CodingStatus::Ok)
        abort();
    fclose(in);
    const std::string stream = contents(out);
    fclose(out);
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static FILE* sink = fopen("/dev/null", "wb");
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in || !sink) return 0;
    mirel::FileHeader header;
    // Sizes beyond a few kilobytes would only decode 255s for longer.
    if (mirel::readHeader(in, header) == mirel::HeaderStatus::Ok && header.size < (1u << 16)) {
        try {
            mirel::decodeBytes(in, header.size, sink, kMemory);
        } catch (const std::bad_alloc&) {
        }
    }
    fclose(in);

    // The last byte says how much of the stream's end is cut off.
    const std::string stream = encoded(std::string(reinterpret_cast<const char*>(data), size));
    const size_t cut = 1 + data[size - 1] % stream.size();
    const std::string shortened = stream.substr(0, stream.size() - cut);
    FILE* cut_in = shortened.empty() ? fopen("/dev/null", "rb")
                                     : fmemopen(const_cast<char*>(shortened.data()), shortened.size(), "rb");
    FILE* restored = tmpfile();
    if (cut_in == nullptr || restored == nullptr)
        abort();
    const mirel::CodingStatus status = mirel::decodeBytes(cut_in, static_cast<uint32_t>(size), restored, kMemory);
    fclose(cut_in);
    if (status == mirel::CodingStatus::Ok && encoded(contents(restored)) != shortened)
        __builtin_trap();
    fclose(restored);
    return 0;
}
