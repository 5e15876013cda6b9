#pragma once
#include <cstdint>
#include <optional>

#include "bitpredict/common/coded_stream.h"
#include "bitpredict/grell/bwt_bit_predictor.h"
#include "bitpredict/common/arithmetic_coder.h"

namespace grell {

// Tells a whole stream followed by other bytes from a damaged one. The
// decoder takes every byte past a stream's end as 255, so bytes appended
// to a whole stream reach its window and can turn the end marker into a
// bogus block header. Near the end of a regular input the decoder keeps a
// copy of its state at each block header; when that header then fails, the
// probe decodes it again as if the input ended at each place it could
// have ended, and reports whether one of them is the end of a whole stream.
class StreamEndProbe {
public:
    using Coder = bitpredict::ArithmeticCoder<BwtBitPredictor>;

    // Bytes before the end of the input within which a block header is
    // taken as a possible end marker.
    static constexpr int64_t kReach = 256;

    // At the start of every block header; keeps a copy when the input is a
    // regular file of `inputSize` bytes (-1: not one) that ends within reach.
    void atHeader(const Coder& coder, const bitpredict::CodedStream& stream, int64_t inputSize);

    // After the header failed: true when the input, cut somewhere before
    // its end, would have ended at that header as a whole stream does.
    bool wholeStreamEndsEarlier() const;

private:
    std::optional<BwtBitPredictor> model_;
    Coder::State state_{};
    int64_t consumed_ = -1;  // bytes the decoder had taken at the header, window included
    int64_t inputSize_ = -1;
    int fd_ = -1;
};

} // namespace grell
