// Decodes arbitrary bytes as a mirel1 file, and cuts the end off the coding
// of arbitrary bytes. The header is checked as the program does, but the
// model always gets the smallest memory setting, and one model built once
// is reset for every coding, so each input stays cheap.
//
// The coded stream has no checksum, so what a decoder can know is whether
// its reads ended exactly where a whole stream ends them. A stream it
// accepts must therefore be byte for byte what the encoder writes for the
// bytes it restored: anything else accepted is damage passed off as good.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bitpredict/mirel/mirel_codec.h"

namespace {

constexpr uint32_t kMemory = 1u << 20;

// Reset before each use: the same as a fresh model, without its set-up.
mirel::CmBitPredictor& model()
{
    static mirel::CmBitPredictor shared(kMemory);
    shared.reset();
    return shared;
}

std::string encode(const std::string& bytes)
{
    // fmemopen refuses an empty buffer: nothing is read from /dev/null alike.
    FILE* in = bytes.empty() ? fopen("/dev/null", "rb")
                             : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    if (in == nullptr || out == nullptr) std::abort();
    if (mirel::encodeBytes(in, int64_t(bytes.size()), out, model()) != mirel::CodingStatus::Ok) std::abort();
    fclose(in);
    fclose(out);
    std::string coded(buffer, length);
    free(buffer);
    return coded;
}

// Decodes `coded` (no header) as `size` bytes; true with `restored` filled
// when the decoder calls it a whole stream.
bool decode(const std::string& coded, uint32_t size, std::string& restored)
{
    // fmemopen refuses an empty buffer: one byte that is never read stands in.
    std::string readable = coded.empty() ? std::string(1, '\0') : coded;
    FILE* in = fmemopen(readable.data(), readable.size(), "rb");
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    if (in == nullptr || out == nullptr) std::abort();
    if (coded.empty()) getc(in);
    const bool whole = mirel::decodeBytes(in, size, out, model()) == mirel::CodingStatus::Ok;
    fclose(in);
    fclose(out);
    restored.assign(buffer, length);
    free(buffer);
    return whole;
}

void expectOnlyTheEncodersOwnStream(const std::string& coded, uint32_t size)
{
    std::string restored;
    if (decode(coded, size, restored) && encode(restored) != coded) {
        std::fprintf(stderr, "accepted a stream of %zu bytes that the encoder would not write\n", coded.size());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Context mixing is slow under the fuzzer's instrumentation: small inputs.
    if (size == 0 || size > 512) return 0;
    try {
        // As a file: header, then a coded stream of whatever follows.
        FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        mirel::FileHeader header;
        const bool headed = mirel::readHeader(in, header) == mirel::HeaderStatus::Ok && header.size < (1u << 12);
        fclose(in);
        if (headed)
            expectOnlyTheEncodersOwnStream(std::string(reinterpret_cast<const char*>(data) + 8, size - 8),
                                           header.size);

        // As content: its coding cut by 1 to 8 bytes, or with one byte
        // more to decode than was coded (the last input byte picks which:
        // one damage an input).
        const std::string content(reinterpret_cast<const char*>(data), size);
        const std::string coded = encode(content);
        std::string restored;
        if (!decode(coded, uint32_t(content.size()), restored) || restored != content) {
            std::fprintf(stderr, "a whole stream did not restore its bytes\n");
            std::abort();
        }
        const size_t pick = data[size - 1] % 9;
        if (pick == 8)
            expectOnlyTheEncodersOwnStream(coded, uint32_t(content.size() + 1));
        else if (pick + 1 <= coded.size())
            expectOnlyTheEncodersOwnStream(coded.substr(0, coded.size() - (pick + 1)), uint32_t(content.size()));
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
