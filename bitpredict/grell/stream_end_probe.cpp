#include "bitpredict/grell/stream_end_probe.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace grell {
namespace {

// Most bytes the 32 bits of a block length can take: 12 bits each at most.
constexpr int64_t kLengthFieldBytes = 32 * 12 / 8;

// Decodes a block length from the kept state as if the input ended after
// `end` bytes (255s after it, as the coder reads them); true when that is
// the end marker and the coder stops where a whole stream stops it.
// `tail` holds the input from the kept window's first byte on.
bool endsAsAWholeStream(const BwtBitPredictor& model, StreamEndProbe::Coder::State state, int64_t consumed,
                        const std::vector<uint8_t>& tail, int64_t end)
{
    const int64_t windowStart = consumed - 4;
    state.x = 0;
    for (int64_t at = windowStart; at < consumed; ++at)
        state.x = (state.x << 8) | (at < end ? tail[size_t(at - windowStart)] : 255u);
    const int64_t after = std::max<int64_t>(end - consumed, 0);
    FILE* rest = after > 0 ? fmemopen(const_cast<uint8_t*>(tail.data() + 4), size_t(after), "rb")
                           : fopen("/dev/null", "rb");
    if (!rest) return false;
    BwtBitPredictor trial = model;
    bitpredict::CodedStream stream(rest);
    StreamEndProbe::Coder coder(stream, trial, state);
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n = (n << 8) | uint32_t(coder.decode());
    // Where a whole stream of `end` bytes leaves the decoder: three bytes
    // past its end, the flush byte at the top of the window.
    const int64_t read = consumed + after + int64_t(stream.bytesPastEnd());
    const bool whole = n == 0 && read == end + 3 && coder.windowMatchesFlush() && !ferror(rest);
    fclose(rest);
    return whole;
}

} // namespace

void StreamEndProbe::atHeader(const Coder& coder, const bitpredict::CodedStream& stream, int64_t inputSize,
                              int64_t decoded)
{
    const int64_t index = headers_++;
    if (inputSize < 0) return;
    const off_t position = ftello(stream.file());
    if (position < 0) return;
    const int64_t consumed = int64_t(position) + int64_t(stream.bytesPastEnd());
    if (inputSize - consumed > kReach) return;
    copyIsOfThisHeader_ = !model_ || decoded - decodedAtCopy_ >= kCopyEvery;
    if (copyIsOfThisHeader_) {
        // Copied into the one kept before: no allocation after the first.
        if (model_)
            *model_ = coder.model();
        else
            model_.emplace(coder.model());
        decodedAtCopy_ = decoded;
    }
    state_ = coder.state();
    consumed_ = consumed;
    headerIndex_ = index;
    inputSize_ = inputSize;
    fd_ = fileno(stream.file());
}

std::optional<BwtBitPredictor> StreamEndProbe::replayToHeader() const
{
    // The failed decoder reads no more, so its descriptor may be moved.
    const int fd = dup(fd_);
    FILE* again = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!again) {
        if (fd >= 0) close(fd);
        return std::nullopt;
    }
    std::optional<BwtBitPredictor> model;
    if (fseeko(again, 0, SEEK_SET) == 0) {
        model.emplace();
        bitpredict::CodedStream stream(again);
        Coder coder(bitpredict::CoderMode::Decompress, stream, *model);
        // The same bits in the same order as the decoder took them: each
        // block's length and primary index, then its bytes.
        for (int64_t header = 0; header < headerIndex_ && model; ++header) {
            uint32_t n = 0;
            for (int i = 0; i < 4; ++i) n = (n << 8) | uint32_t(coder.decode());
            for (int i = 0; i < 4; ++i) coder.decode();  // the primary index
            for (uint32_t k = 0; k < n && !stream.overran(); ++k) coder.decode();
            if (stream.overran()) model.reset();
        }
        const off_t position = ftello(again);
        if (model && (position < 0 || int64_t(position) + int64_t(stream.bytesPastEnd()) != consumed_)) model.reset();
    }
    fclose(again);
    return model;
}

bool StreamEndProbe::wholeStreamEndsEarlier() const
{
    if (headerIndex_ < 0) return false;
    std::optional<BwtBitPredictor> replayed;
    if (!copyIsOfThisHeader_) {
        replayed = replayToHeader();
        if (!replayed) return false;
    }
    const BwtBitPredictor& model = copyIsOfThisHeader_ ? *model_ : *replayed;
    const int64_t windowStart = consumed_ - 4;
    std::vector<uint8_t> tail(size_t(std::max<int64_t>(inputSize_ - windowStart, 0)));
    if (!tail.empty() && pread(fd_, tail.data(), tail.size(), off_t(windowStart)) != ssize_t(tail.size()))
        return false;
    // The decoder reads three bytes past a whole stream and had taken
    // `consumed_` bytes at this header, so the stream ends no earlier than
    // three bytes before that; nor later than the length field reaches.
    // It must end before the input does, or nothing follows it.
    const int64_t last = std::min(inputSize_ - 1, consumed_ + kLengthFieldBytes);
    for (int64_t end = std::max<int64_t>(consumed_ - 3, 1); end <= last; ++end)
        if (endsAsAWholeStream(model, state_, consumed_, tail, end)) return true;
    return false;
}

} // namespace grell
