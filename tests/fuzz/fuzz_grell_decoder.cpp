// Decodes arbitrary bytes as a grell stream. The first byte picks the
// inverse method; the decoder's first-block limit keeps memory small. The
// model's tables are megabytes: one model is built once and reset for each
// input, which leaves it exactly as built.
#include <cstdint>
#include <cstdio>
#include <new>

#include "bitpredict/grell/block_codec.h"
#include "bitpredict/grell/grell_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static FILE* sink = fopen("/dev/null", "wb");
    FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (size == 1) in = fopen("/dev/null", "rb");
    if (!in || !sink) return 0;
    grell::GrellSession session;
    session.blockSize = 0;
    session.fast = data[0] & 1;
    session.quiet = true;
    session.maxFirstBlock = 1 << 16;
    try {
        static grell::BwtBitPredictor model;
        model.reset();
        bitpredict::CodedStream stream(in);
        grell::Coder coder(bitpredict::CoderMode::Decompress, stream, model);
        while (grell::decompress_bwt_block(session, coder, stream, sink) != 0) {
        }
    } catch (const grell::GrellFailure&) {
    } catch (const std::bad_alloc&) {
    }
    fclose(in);
    return 0;
}
