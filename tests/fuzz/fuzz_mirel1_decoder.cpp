// Decodes arbitrary bytes as a mirel1 file. The header is checked as the
// program does, but the model always gets the smallest memory setting so
// each input stays cheap.
#include <cstdint>
#include <cstdio>
#include <new>

#include "bitpredict/mirel/mirel_codec.h"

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
            mirel::decodeBytes(in, header.size, sink, 1u << 20);
        } catch (const std::bad_alloc&) {
        }
    }
    fclose(in);
    return 0;
}
