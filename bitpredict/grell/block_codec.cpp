#include "bitpredict/grell/block_codec.h"

#include <algorithm>

#include "bitpredict/grell/grell_failure.h"
#include "bitpredict/grell/inverse_transform.h"
#include "bitpredict/grell/rotation_order.h"
#include "bitpredict/grell/rotation_tournament.h"
#include "bitpredict/grell/run_file.h"
#include "bitpredict/grell/sampled_rotation_order.h"

namespace grell {
namespace {

constexpr int kRunCount = 16;

void encode32(Coder& coder, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) coder.encode(int(v >> shift));
}

GrellFailure corrupted(const char* text)
{
    return {text, GrellFailure::Channel::Stdout};
}

GrellFailure corruptStream()
{
    return corrupted("file corrupted: stream damaged or cut short\n");
}

void checkStream(const GrellSession& s, const bitpredict::CodedStream& stream)
{
    if (stream.overran()) {
        if (ferror(stream.file())) throw systemFailure(s.inputName);
        throw corruptStream();
    }
}

GrellFailure dataAfterTheEnd()
{
    return corrupted("file corrupted: data after the end of the stream\n");
}

// A block header that fails may be the end marker of a whole stream that
// bytes appended after it have turned into something else.
GrellFailure headerFailure(const GrellSession& s, GrellFailure failure)
{
    return s.endProbe.wholeStreamEndsEarlier() ? dataAfterTheEnd() : failure;
}

int32_t decodeHeaderField(const GrellSession& s, Coder& coder, const bitpredict::CodedStream& stream)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uint32_t(coder.decode());
    if (stream.overran()) {
        if (ferror(stream.file())) throw systemFailure(s.inputName);
        throw headerFailure(s, corruptStream());
    }
    return int32_t(v);
}

void compressFast(GrellSession& s, Coder& coder, int32_t n)
{
    const uint8_t* B = s.block.data();
    const uint32_t total = s.total;
    if (!s.quiet) fprintf(s.progress, "sorting     %10d to %10d  \r", int32_t(total), int32_t(total + uint32_t(n)));
    int32_t* index = s.index.data();
    sortRotations(s.block.data(), n, index);
    const int32_t primary = int32_t(std::find(index, index + n, 0) - index);
    encode32(coder, uint32_t(n));
    encode32(coder, uint32_t(primary));
    if (!s.quiet) fprintf(s.progress, "compressing %10d to %10d  \r", int32_t(total), int32_t(total + uint32_t(n)));
    for (int32_t j = 0; j < n; ++j) {
        coder.encode(B[index[j]]);
        if (!s.quiet && j != 0 && j % 65536 == 0)
            fprintf(s.progress, "compressed  %10d of %10d  \r", int32_t(total + uint32_t(j)), int32_t(total + uint32_t(n)));
    }
}

// Each run's positions are sorted on their own in the index array and go
// to disk; the merge reads them back. Rotations compare through a sampled
// rank, so what grows with the block besides its bytes is one run's
// positions and the sample's ranks.
void compressSlow(GrellSession& s, Coder& coder, int32_t n)
{
    const uint32_t total = s.total;
    if (!s.quiet) fprintf(s.progress, "writing header at %10d          \r", int32_t(total));

    int32_t* index = s.index.data();
    const SampledRotationOrder order(s.block.data(), n, index, s.index.size());
    const int32_t runLength = (n - 1) / 16 + 1;
    RunFile runs[kRunCount];
    int32_t runStart[kRunCount + 1];
    // The primary index counts the positions whose rotation is smaller
    // than position 0's, run by run while each is sorted in memory.
    int32_t primary = 0;
    runStart[0] = 0;
    for (int r = 0; r < kRunCount; ++r) {
        const int32_t begin = runStart[r];
        const int32_t end = int32_t(std::min<int64_t>(n, int64_t(begin) + runLength));
        runStart[r + 1] = end;
        if (!s.quiet)
            fprintf(s.progress, "sorting      %10d to %10d  \r", int32_t(total + uint32_t(begin)),
                    int32_t(total + uint32_t(end)));
        runs[r].create();
        RunFile& run = runs[r];
        primary += order.sortRange(begin, end, index,
                                   [&run](const int32_t* sorted, int32_t count) { run.writePositions(sorted, count); });
    }
    encode32(coder, uint32_t(n));
    encode32(coder, uint32_t(primary));

    if (!s.quiet) fprintf(s.progress, "merging      %10d to %10d  \r", int32_t(total), int32_t(total + uint32_t(n)));
    // Each run is read one position ahead, so that the block's bytes for
    // its next head are on their way while other runs are picked.
    int32_t head[kRunCount];
    int32_t ahead[kRunCount];
    for (int r = 0; r < kRunCount; ++r) {
        runs[r].rewind();
        head[r] = runs[r].read_le32();
        ahead[r] = runs[r].read_le32();
        if (ahead[r] >= 0) order.prefetch(ahead[r]);
    }
    RotationTournament<kRunCount> tournament(order, head);
    for (int32_t k = 0; k < n; ++k) {
        const int pick = tournament.pick();
        const int32_t at = head[pick];
        // A run that reads back short or out of its range would code a
        // wrong block.
        if (at < runStart[pick] || at >= runStart[pick + 1]) throw RunFile::readFailure();
        coder.encode(order.byteAt(at));
        if (!s.quiet && k != 0 && k % 65536 == 0)
            fprintf(s.progress, "compressed  %10d of %10d  \r", int32_t(total + uint32_t(k)), int32_t(total + uint32_t(n)));
        head[pick] = ahead[pick];
        if (ahead[pick] >= 0) {
            ahead[pick] = runs[pick].read_le32();
            if (ahead[pick] >= 0) order.prefetch(ahead[pick]);
        }
        tournament.update(pick);
    }
    for (int r = 0; r < kRunCount; ++r) {
        if (head[r] != -1) throw RunFile::readFailure();
        runs[r].checkReads();
    }
}

} // namespace

void prepareCompression(GrellSession& s)
{
    s.block.resize(s.blockSize + kBlockSlack);
    s.index.resize(s.fast ? s.blockSize + 1 : (s.blockSize - 1) / 16 + 2);
}

int32_t compress_bwt_block(GrellSession& s, FILE* input, Coder& coder)
{
    const int32_t n = int32_t(fread(s.block.data(), 1, size_t(s.blockSize), input));
    if (ferror(input)) throw systemFailure(s.inputName);
    if (n < 1) return 0;
    fillSlack(s.block.data(), n);
    if (s.fast)
        compressFast(s, coder, n);
    else
        compressSlow(s, coder, n);
    s.total += uint32_t(n);
    return n;
}

void compress_file(GrellSession& s, FILE* input, Coder& coder)
{
    prepareCompression(s);
    while (compress_bwt_block(s, input, coder) != 0) {
    }
    encode32(coder, 0);
}

int32_t decompress_bwt_block(GrellSession& s, Coder& coder, const bitpredict::CodedStream& stream,
                             FILE* output)
{
    s.endProbe.atHeader(coder, stream, s.inputSize, s.decoded);
    const int32_t n = decodeHeaderField(s, coder, stream);
    if (n == 0) {
        if (!stream.endsWhereItShould() || !coder.windowMatchesFlush()) {
            if (ferror(stream.file())) throw systemFailure(s.inputName);
            // Fewer bytes past the end than a whole stream leaves: the
            // stream itself is complete and something was added after it.
            if (coder.flushByteMatches() && stream.bytesPastEnd() < bitpredict::CodedStream::kLegalBytesPastEnd)
                throw dataAfterTheEnd();
            throw headerFailure(s, corruptStream());
        }
        return 0;
    }
    char message[96];
    if (s.blockSize == 0) {
        if (!s.quiet) fprintf(s.progress, "block size = %d\n", n);
        if (n > s.maxFirstBlock) {
            snprintf(message, sizeof message, "file corrupted: block=%d max=%d\n", n, s.maxFirstBlock);
            throw headerFailure(s, corrupted(message));
        }
        // A negative length sizes nothing; the primary index check below
        // rejects it.
        if (n > 0) {
            s.blockSize = n;
            s.block.resize(n + kBlockSlack);
            s.index.resize(s.fast ? n : slowSampleCount(n));
        }
    } else if (n < 1 || n > s.blockSize) {
        snprintf(message, sizeof message, "file corrupted: block=%d max=%d\n", n, s.blockSize);
        throw headerFailure(s, corrupted(message));
    }
    int32_t p = decodeHeaderField(s, coder, stream);
    if (p < 0 || p >= n) {
        snprintf(message, sizeof message, "file corrupted: p=%d n=%d\n", p, n);
        throw headerFailure(s, corrupted(message));
    }

    uint8_t* B = s.block.data();
    const uint32_t total = s.total;
    for (int32_t i = 0; i < n; ++i) {
        B[i] = uint8_t(coder.decode());
        checkStream(s, stream);
        if (!s.quiet && i != 0 && i % 65536 == 0)
            fprintf(s.progress, "decompressed %10d of %10d  \r", int32_t(total + uint32_t(i)), int32_t(total + uint32_t(n)));
    }
    fillSlack(B, n);
    if (!s.quiet) fprintf(s.progress, "unsorting    %10d to %10d  \r", int32_t(total), int32_t(total + uint32_t(n)));

    int32_t start[257];
    countStarts(B, n, start);
    auto emit = [output](uint8_t c) { putc_unlocked(c, output); };
    if (s.fast) {
        invertFast(B, n, p, start, s.index.data(), emit);
    } else {
        invertSlow(B, n, p, start, s.index.data(), emit);
        s.total += uint32_t(n);
    }
    if (ferror(output)) throw systemFailure(s.outputName);
    s.decoded += n;
    return n;
}

} // namespace grell
