/*
 * Reads the header and runs the data through an arithmetic coder driven by a CmBitPredictor.
 * Encoder and decoder must start from equal model states, since the model adapts with every bit it
 * is given. The byte count comes from the caller, so neither loop looks for an end marker.
 */
#include "bitpredict/mirel/mirel_codec.h"

#include "bitpredict/common/arithmetic_coder.h"
#include "bitpredict/mirel/cm_bit_predictor.h"

namespace mirel {

using Coder = bitpredict::ArithmeticCoder<CmBitPredictor>;

HeaderStatus readHeader(FILE* in, FileHeader& header)
{
    const int m = getc(in), r = getc(in), version = getc(in);
    // A file that ends early yields EOF, which fails these tests too, so an empty file is
    // NotMirel.
    if (m != 'm' || r != 'R' || version != 1) return HeaderStatus::NotMirel;
    const int option = getc(in);
    if (option < '0' || option > '9') return HeaderStatus::BadOption;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = getc(in);
        if (c == EOF) return HeaderStatus::BadSize;
        size = (size << 8) | uint32_t(c);
    }
    // Sizes from 2^31 up turn negative here: bytes 80 00 00 00 give BadSize.
    if (int32_t(size) < 0) return HeaderStatus::BadSize;
    header.option = char(option);
    header.size = size;
    return HeaderStatus::Ok;
}

CodingStatus encodeBytes(FILE* in, int64_t size, FILE* out, uint32_t mem)
{
    CmBitPredictor model(mem);
    return encodeBytes(in, size, out, model);
}

CodingStatus decodeBytes(FILE* in, uint32_t size, FILE* out, uint32_t mem)
{
    CmBitPredictor model(mem);
    return decodeBytes(in, size, out, model);
}

CodingStatus encodeBytes(FILE* in, int64_t size, FILE* out, CmBitPredictor& model)
{
    bitpredict::CodedStream stream(out);
    Coder coder(bitpredict::CoderMode::Compress, stream, model);
    for (int64_t i = 0; i < size; ++i) {
        const int c = getc_unlocked(in);
        if (c == EOF) return CodingStatus::InputEnded;
        coder.encode(c);
    }
    coder.flush();
    return CodingStatus::Ok;
}

CodingStatus decodeBytes(FILE* in, uint32_t size, FILE* out, CmBitPredictor& model)
{
    bitpredict::CodedStream stream(in);
    Coder coder(bitpredict::CoderMode::Decompress, stream, model);
    for (uint32_t i = 0; i < size; ++i) {
        const int c = coder.decode();
        // Tested before the write, so the byte whose decoding overran the stream is not output.
        if (stream.overran()) return CodingStatus::Corrupted;
        putc_unlocked(c, out);
    }
    // With size 0 the loop is skipped and these checks alone decide.
    return stream.endsWhereItShould() && coder.windowMatchesFlush() ? CodingStatus::Ok : CodingStatus::Corrupted;
}

} // namespace mirel
