/*
 * Runs strings through the block compressor and decompressor and compares the coded bytes with a
 * reference coder built here straight from the rotation comparator. Fast and slow mode both have
 * to match that reference and decode back to the input. Data travels through temporary files: a
 * call sets up its own session, predictor, stream and coder, and the coder is flushed before the
 * output is read back. Further tests cover larger inputs, empty input and a first block above the
 * decoder's limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "bitpredict/grell/block_codec.h"
#include "bitpredict/grell/grell_failure.h"
#include "bitpredict/grell/rotation_order.h"
#include "tests/bitpredict/grell/block_fixtures.h"

using namespace grell;
using bitpredict::CodedStream;
using bitpredict::CoderMode;

namespace {

FILE* fileWith(const std::string& bytes)
{
    FILE* f = std::tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// Takes the current position as the length, so the file has to stand at its end, as it does after
// sequential writes. The rewind then lets the same stream switch from writing to reading.
std::string contents(FILE* f)
{
    fflush(f);
    std::string s(size_t(ftell(f)), '\0');
    rewind(f);
    if (!s.empty()) {
        EXPECT_EQ(fread(s.data(), 1, s.size(), f), s.size());
    }
    return s;
}

std::string compress(const std::string& data, int32_t blockSize, bool fast)
{
    GrellSession s;
    s.blockSize = blockSize;
    s.fast = fast;
    s.quiet = true;
    FILE* in = fileWith(data);
    FILE* out = std::tmpfile();
    BwtBitPredictor model;
    CodedStream stream(out);
    Coder coder(CoderMode::Compress, stream, model);
    compress_file(s, in, coder);
    // The coder still holds the tail of the code at this point, so the flush has to come before
    // the file is read back.
    coder.flush();
    std::string coded = contents(out);
    fclose(in);
    fclose(out);
    return coded;
}

std::string decompress(const std::string& coded, bool fast)
{
    GrellSession s;
    // The block size is not given in this direction; it comes from the stream's first block.
    s.blockSize = 0;
    s.fast = fast;
    s.quiet = true;
    FILE* in = fileWith(coded);
    FILE* out = std::tmpfile();
    BwtBitPredictor model;
    CodedStream stream(in);
    Coder coder(CoderMode::Decompress, stream, model);
    // A return of 0 stands for the end marker; with any other value a further block may follow.
    while (decompress_bwt_block(s, coder, stream, out) != 0) {
    }
    std::string data = contents(out);
    fclose(in);
    fclose(out);
    return data;
}

// The coded stream written straight from the definition: a stable sort
// with the block's comparator, one block per call.
std::string referenceCompress(const std::string& data, int32_t blockSize)
{
    FILE* out = std::tmpfile();
    BwtBitPredictor model;
    CodedStream stream(out);
    Coder coder(CoderMode::Compress, stream, model);
    // Most significant byte first. The shifted value goes in unmasked: for 258 the calls pass 0,
    // 0, 1 and 258, so encode has to use just the low eight bits.
    auto put32 = [&](uint32_t v) {
        for (int sh = 24; sh >= 0; sh -= 8) coder.encode(int(v >> sh));
    };
    for (size_t at = 0; at < data.size(); at += size_t(blockSize)) {
        const std::string block = data.substr(at, size_t(blockSize));
        const int32_t n = int32_t(block.size());
        std::vector<uint8_t> b(block.begin(), block.end());
        // The comparator reads past the block's end, so the slack has to be filled after the bytes
        // are in place and before the sort.
        b.resize(block.size() + kBlockSlack);
        fillSlack(b.data(), n);
        std::vector<int32_t> order(static_cast<size_t>(n));
        // Positions start in ascending order, and the stable sort keeps those the comparator calls
        // equal that way. This makes the order, and with it the coded stream, unique even for
        // periodic blocks.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t i, int32_t j) { return rotation_less(b.data(), n, i, j); });
        put32(uint32_t(n));
        // The primary index is the rank at which position 0 ended up, so it lies in 0..n-1.
        put32(uint32_t(std::find(order.begin(), order.end(), 0) - order.begin()));
        for (int32_t pos : order) coder.encode(b[size_t(pos)]);
    }
    // A length of 0 can serve as the end marker because the loop above never writes an empty
    // block.
    put32(0);
    coder.flush();
    std::string coded = contents(out);
    fclose(out);
    return coded;
}

} // namespace

TEST(BlockCodec, FastAndSlowStoreWhatTheDefinitionStores)
{
    for (const std::string& data : tricky_blocks()) {
        for (int32_t blockSize : {1, 7, 1 << 20}) {
            if (blockSize == 1 && data.size() > 20) continue;
            if (blockSize == 7 && data.size() > 1000) continue;
            const std::string reference = referenceCompress(data, blockSize);
            ASSERT_EQ(compress(data, blockSize, true), reference) << data.size() << "/" << blockSize;
            ASSERT_EQ(compress(data, blockSize, false), reference) << data.size() << "/" << blockSize;
            ASSERT_EQ(decompress(reference, true), data);
            ASSERT_EQ(decompress(reference, false), data);
        }
    }
}

// The slow mode sorts its sixteen runs apart and merges them; the fast one
// sorts the whole block at once. Inputs with long repeats, runs that end
// mid-block or are empty, and several blocks.
TEST(BlockCodec, SlowStreamIsTheFastStream)
{
    uint32_t seed = 4242;
    auto random = [&seed](size_t size, uint32_t alphabet) {
        std::string s;
        for (size_t i = 0; i < size; ++i) {
            seed = seed * 1664525u + 1013904223u;
            s += char((seed >> 24) % alphabet);
        }
        return s;
    };
    std::string padded; // code-like bytes between zero runs of up to 6 KB
    // Run lengths go 1, 7, 49, 343, 2401, 4793 and so on. They never reach 0, since 6007 is not a
    // multiple of 7 and the first run is 1.
    for (size_t run = 1; padded.size() < 300000; run = run * 7 % 6007) padded += random(300, 256) + std::string(run, '\0');
    std::string repeats; // one unit over and over, a byte changed now and then
    const std::string unit = random(5000, 256);
    while (repeats.size() < 250000) repeats += unit;
    for (size_t at = 1234; at < repeats.size(); at += 37000) repeats[at] ^= 0x40;
    std::string cycle7, cycle1300;
    // Both cycles end on a whole number of units (70000 = 7 * 10000, 130000 = 1300 * 100), so as
    // one block they have rotations that are exactly equal. Blocks of 7000 and 65000 keep this
    // property.
    const std::string seven = random(7, 4), long1300 = random(1300, 3);
    while (cycle7.size() < 70000) cycle7 += seven;
    while (cycle1300.size() < 130000) cycle1300 += long1300;
    // With 17 bytes, eight runs of two and one single byte use up the block, which leaves seven of
    // the sixteen runs empty. The last case splits 50000 bytes into three blocks of 16001 and one
    // of 1997.
    const struct {
        const char* name;
        std::string data;
        int32_t blockSize;
    } cases[] = {
        {"padded, one block", padded, 1 << 20},
        {"padded, blocks of 64 KiB", padded, 65536},
        {"padded, blocks not a multiple of 16", padded, 100003},
        {"repeats, one block", repeats, 1 << 20},
        {"repeats, blocks cut inside the unit", repeats, 77777},
        {"cycle of 7, one block", cycle7, 1 << 20},
        {"cycle of 7, blocks of 7000", cycle7, 7000},
        {"cycle of 1300, one block", cycle1300, 1 << 20},
        {"cycle of 1300, blocks of 65000", cycle1300, 65000},
        {"seventeen-byte blocks: runs of two, the last seven empty", padded.substr(0, 3000), 17},
        {"fifteen-byte blocks: the last run empty", repeats.substr(0, 3000), 15},
        {"random with a short last block", random(50000, 256), 16 * 1000 + 1},
    };
    for (const auto& c : cases) {
        const std::string fast = compress(c.data, c.blockSize, true);
        ASSERT_EQ(compress(c.data, c.blockSize, false), fast) << c.name;
        ASSERT_EQ(decompress(fast, false), c.data) << c.name;
    }
}

TEST(BlockCodec, EmptyInputIsTheEndMarkerAndFlushByte)
{
    const std::string coded = compress("", 100, false);
    EXPECT_EQ(coded, referenceCompress("", 100));
    EXPECT_EQ(decompress(coded, false), "");
    EXPECT_EQ(decompress(coded, true), "");
}

TEST(BlockCodec, FirstBlockAboveTheDecoderLimitIsRejected)
{
    const std::string coded = compress(std::string(5000, 'z'), 4096, false);
    GrellSession s;
    s.blockSize = 0;
    s.quiet = true;
    // The 5000 bytes were coded as blocks of 4096 and 904, so the very first header exceeds this
    // limit and the first call has to throw.
    s.maxFirstBlock = 1000;
    FILE* in = fileWith(coded);
    FILE* out = std::tmpfile();
    BwtBitPredictor model;
    CodedStream stream(in);
    Coder coder(CoderMode::Decompress, stream, model);
    try {
        decompress_bwt_block(s, coder, stream, out);
        FAIL() << "accepted";
    } catch (const GrellFailure& f) {
        EXPECT_EQ(f.text, "file corrupted: block=4096 max=1000\n");
    }
    fclose(in);
    fclose(out);
}
