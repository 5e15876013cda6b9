#pragma once
#include <cstdint>
#include <optional>

#include "bitpredict/common/arithmetic_coder.h"
#include "bitpredict/common/coded_stream.h"
#include "bitpredict/grell/bwt_bit_predictor.h"

namespace grell {

// Tells a whole stream followed by other bytes from a damaged one. The
// decoder takes every byte past a stream's end as 255, so bytes appended
// to a whole stream reach its window and can turn the end marker into a
// bogus block header. When a block header near the end of a regular input
// fails, the probe decodes it again from the decoder's state at that
// header as if the input ended at each place it could have ended, and
// reports whether one of them is the end of a whole stream.
class StreamEndProbe {
public:
    using Coder = bitpredict::ArithmeticCoder<BwtBitPredictor>;

    // Bytes before the end of the input within which a block header is
    // taken as a possible end marker.
    static constexpr int64_t kReach = 256;

    // At the start of every block header, with the count of block bytes
    // decoded before it. `inputSize` is the size of a regular input, else -1.
    void atHeader(const Coder& coder, const bitpredict::CodedStream& stream, int64_t inputSize, int64_t decoded);

    // After the header failed: true when the input, cut somewhere before
    // its end, would have ended at that header as a whole stream does.
    bool wholeStreamEndsEarlier() const;

private:
    // The model at the header, decoded again from the start of the input.
    std::optional<BwtBitPredictor> replayToHeader() const;

    // The model is copied at a header only once this many block bytes
    // have been decoded since the last copy, so copying costs next to
    // nothing beside decoding; a header without a fresh copy is reached
    // again by decoding the input anew, which only a failure pays for.
    static constexpr int64_t kCopyEvery = int64_t(1) << 20;

    std::optional<BwtBitPredictor> model_;
    bool copyIsOfThisHeader_ = false;
    int64_t decodedAtCopy_ = 0;
    Coder::State state_{};
    int64_t consumed_ = -1;  // bytes the decoder had taken at the header, window included
    int64_t headerIndex_ = -1;
    int64_t headers_ = 0;    // headers seen so far
    int64_t inputSize_ = -1;
    int fd_ = -1;
};

} // namespace grell
