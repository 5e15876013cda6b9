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
    coder.flush();
    std::string coded = contents(out);
    fclose(in);
    fclose(out);
    return coded;
}

std::string decompress(const std::string& coded, bool fast)
{
    GrellSession s;
    s.blockSize = 0;
    s.fast = fast;
    s.quiet = true;
    FILE* in = fileWith(coded);
    FILE* out = std::tmpfile();
    BwtBitPredictor model;
    CodedStream stream(in);
    Coder coder(CoderMode::Decompress, stream, model);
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
    auto put32 = [&](uint32_t v) {
        for (int sh = 24; sh >= 0; sh -= 8) coder.encode(int(v >> sh));
    };
    for (size_t at = 0; at < data.size(); at += size_t(blockSize)) {
        const std::string block = data.substr(at, size_t(blockSize));
        const int32_t n = int32_t(block.size());
        std::vector<uint8_t> b(block.begin(), block.end());
        b.resize(block.size() + kBlockSlack);
        fillSlack(b.data(), n);
        std::vector<int32_t> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t i, int32_t j) { return rotation_less(b.data(), n, i, j); });
        put32(uint32_t(n));
        put32(uint32_t(std::find(order.begin(), order.end(), 0) - order.begin()));
        for (int32_t pos : order) coder.encode(b[size_t(pos)]);
    }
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
