#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "bitpredict/common/arithmetic_coder.h"
#include "bitpredict/grell/bwt_bit_predictor.h"
#include "bitpredict/grell/resizable_buffer.h"
#include "bitpredict/grell/stream_end_probe.h"

namespace grell {

using Coder = bitpredict::ArithmeticCoder<BwtBitPredictor>;

// The largest block whose buffer, with its slack, a signed 32-bit count holds.
constexpr int32_t kMaxBlockSize = INT32_MAX - 72;

// One run's settings and the buffers that live from block to block.
struct GrellSession {
    int32_t blockSize = 4194304;
    bool fast = false;
    bool quiet = false;
    // Largest first block a decoder accepts; lower it to bound memory.
    int32_t maxFirstBlock = kMaxBlockSize;
    // Bytes of all blocks finished before the current one (progress only).
    uint32_t total = 0;
    ResizableBuffer<uint8_t> block;
    ResizableBuffer<int32_t> index;
    FILE* progress = stdout;
    // Size of the input when it is a regular file, else -1; near its end
    // the decoder keeps what it needs to tell bytes appended to a whole
    // stream from damage.
    int64_t inputSize = -1;
    StreamEndProbe endProbe;
    // Bytes of all blocks decoded so far.
    int64_t decoded = 0;
    // Names for the system's error reports.
    std::string inputName = "input";
    std::string outputName = "output";
};

// Sizes the buffers for compressing with the session's block size.
void prepareCompression(GrellSession& session);

// Reads, sorts and codes one block; 0 once the input is exhausted.
// Throws GrellFailure (and std::bad_alloc).
int32_t compress_bwt_block(GrellSession& session, FILE* input, Coder& coder);

// Codes every block of the input and then the end marker.
void compress_file(GrellSession& session, FILE* input, Coder& coder);

// Decodes, checks and restores one block into `output`; 0 at the end
// marker. Throws GrellFailure on a damaged stream or a write error.
int32_t decompress_bwt_block(GrellSession& session, Coder& coder,
                             const bitpredict::CodedStream& stream, FILE* output);

} // namespace grell
