/*
 * Takes data through torvy's compressor and back, and checks the decoder against a separate
 * reference decoder. The first test covers many inputs and levels, the second builds token streams
 * by hand to reach code and distance pairs directly. The last one runs decode_pass over the global
 * lists input_blocks and compressed_blocks, which pair up by index, first with intact blocks and
 * then with one cut short.
 */
#include "lz77/torvy/block_lists.h"
#include "lz77/torvy/decode_pass.h"
#include "tests/lz77/torvy/torvy_test_util.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

using namespace torvy;
using namespace torvy_test;

namespace {

struct Sample {
    const char* name;
    std::string data;
};

std::string periodic(size_t size, size_t period)
{
    std::string s;
    // The largest period used, 33, reaches 65 + 32 * 3 = 161, so the bytes within one period all
    // differ.
    for (size_t i = 0; i < size; ++i)
        s.push_back(static_cast<char>('A' + (i % period) * 3));
    return s;
}

std::vector<Sample> samples()
{
    std::vector<Sample> s = {
        {"empty", ""},
        {"one byte", "x"},
        {"four bytes", "abab"},
        {"hundred bytes", suite::pseudoText(100, 4)},
        {"random", suite::pseudoRandomBytes(20000, 1)},
        {"text", suite::pseudoText(200000, 2)},
        {"zeros", std::string(70000, '\0')},
        {"binary", suite::readFile(suite::programPath("TORVY")).substr(0, 300000)},
    };
    // These periods run from below the shortest match of 4 to just past the longest of 32. As a
    // match may not be longer than its distance, period 3 cannot use distance 3 and needs a
    // multiple such as 6.
    for (size_t period = 1; period <= 33; ++period)
        s.push_back({"period", periodic(3000, period)});
    return s;
}

} // namespace

TEST(TorvyRoundTrip, EverySampleAtEveryLevel)
{
    init_code_tables();
    for (const Sample& sample : samples()) {
        for (int level : {0, 1, 10, 1000}) {
            const std::vector<uint8_t> tokens = compress(sample.data, level);
            // The worst case is a run of one literal, which spends two bytes on one.
            ASSERT_LE(tokens.size(), 2 * sample.data.size());
            // The reference decoder goes first, so a failure here points to the tokens and one on
            // the next check to the decoder under test.
            ASSERT_EQ(reference_decode(tokens), sample.data) << sample.name << " level " << level;
            ASSERT_EQ(decompress(tokens, sample.data.size()), sample.data) << sample.name << " level " << level;
            for (const Token& t : parse(tokens))
                if (t.match) {
                    // With length no greater than distance, the source ends before the destination
                    // begins and the two never overlap.
                    ASSERT_LE(t.length, t.distance) << sample.name;
                    ASSERT_LE(t.distance, 4094) << sample.name;
                }
        }
    }
}

TEST(TorvyDecoder, WideMovesEqualExactCopiesAtEveryCodeAndDistance)
{
    // 4095 bytes of history, then one match of each code and distance that
    // the format allows (length <= distance), decoded on its own.
    init_code_tables();
    // 4095 is the largest distance a nibble and a low byte can express, (15 << 8) | 255, so every
    // match below has its source inside the history.
    const std::string history = suite::pseudoRandomBytes(4095, 7);
    std::vector<uint8_t> prefix;
    for (size_t at = 0; at < history.size(); at += 32) {
        const size_t n = std::min<size_t>(32, history.size() - at);
        // 4095 = 127 * 32 + 31, so the last run is one byte shorter and has control byte 30.
        prefix.push_back(static_cast<uint8_t>(n - 1));
        prefix.insert(prefix.end(), history.begin() + static_cast<ptrdiff_t>(at),
                      history.begin() + static_cast<ptrdiff_t>(at + n));
    }
    for (int code = kFirstMatchCode; code < 256; ++code) {
        const CodeInfo info = code_info_table[code];
        for (int low : {0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 128, 255}) {
            const int distance = (info.nibble << 8) | low;
            // This skips the pairs the format does not allow, distance 0 among them.
            if (distance < info.length)
                continue;
            std::vector<uint8_t> tokens = prefix;
            tokens.push_back(static_cast<uint8_t>(code));
            tokens.push_back(static_cast<uint8_t>(low));
            // A literal after the match shows it did not overwrite its tail.
            tokens.push_back(0);
            tokens.push_back('#');
            const std::string expected = reference_decode(tokens);
            ASSERT_EQ(decompress(tokens, expected.size()), expected) << "code " << code << " distance " << distance;
        }
    }
}

TEST(TorvyDecodePass, WrongLengthIsReportedAndFailsThePass)
{
    init_code_tables();
    // The lists are global, so they are emptied before and after to keep blocks from leaking
    // between tests.
    input_blocks.clear();
    compressed_blocks.clear();
    const std::string text = suite::pseudoText(5000, 3);
    for (size_t size : {size_t{5000}, size_t{0}}) {
        const std::vector<uint8_t> tokens = compress(text.substr(0, size));
        ByteArray in(text.begin(), text.begin() + static_cast<ptrdiff_t>(size));
        // Each stored block carries kSlack extra bytes after its data, and the totals below leave
        // them out.
        in.resize(size + kSlack);
        ByteArray t(tokens);
        t.resize(tokens.size() + kSlack);
        input_blocks.push_back(in);
        compressed_blocks.push_back(t);
    }
    BlockTotals totals;
    EXPECT_TRUE(decode_pass(&totals));
    EXPECT_EQ(totals.uncompressed, 5000);
    EXPECT_EQ(totals.compressed, static_cast<int64_t>(compressed_blocks[0].size() - kSlack));
    EXPECT_EQ(std::string(input_blocks[0].begin(), input_blocks[0].begin() + 5000), text);

    // Drop the last token: the block decodes short.
    const std::vector<Token> parsed = parse(compress(text));
    // A match token takes 2 bytes, a literal run its length plus the control byte.
    const size_t last = parsed.back().match ? 2 : static_cast<size_t>(parsed.back().length) + 1;
    // The slack sits behind the tokens, so it has to come off before the last token can be cut,
    // and is then put back.
    compressed_blocks[0].resize(compressed_blocks[0].size() - kSlack - last);
    compressed_blocks[0].resize(compressed_blocks[0].size() + kSlack);
    // The pass reports the failure on stdout, so capturing must start before the call.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(decode_pass(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "decompress failed\n");
    input_blocks.clear();
    compressed_blocks.clear();
}
