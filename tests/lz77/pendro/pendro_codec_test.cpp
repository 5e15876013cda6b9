#include "tests/lz77/pendro/pendro_test_util.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

using namespace pendro;
using namespace pendro_test;

namespace {

// Random filler with `run` at offset 20 and again `distance` later, the
// bytes after both copies different, so only the planted repeat can match.
// (The rolling hashes cover a position only once 10 bytes have gone in.)
std::string planted(uint32_t distance, size_t run_size, uint32_t seed)
{
    const size_t first = 20;
    const std::string run = suite::pseudoRandomBytes(run_size, seed + 100);
    std::string s = suite::pseudoRandomBytes(first + distance + run_size + 40, seed);
    s.replace(first, run_size, run);
    s.replace(first + distance, run_size, run);
    s[first + run_size] = 'x';
    s[first + distance + run_size] = 'y';
    return s;
}

std::string periodic(size_t size, size_t period)
{
    std::string s;
    for (size_t i = 0; i < size; ++i)
        s.push_back(static_cast<char>(i % period * 5 + 1));
    return s;
}

} // namespace

TEST(PendroCompressor, ShortRepeatsMustPayForTheirDistance)
{
    struct Case {
        uint32_t distance;
        size_t run;
        bool taken;
    };
    const Case cases[] = {
        {2047, 5, true},  {2048, 5, false}, {2048, 6, true},
        {65535, 6, true}, {65536, 6, false}, {65536, 7, true},
    };
    for (const Case& c : cases) {
        const std::string data = planted(c.distance, c.run, c.distance);
        const std::string stream = compress_all(data);
        const std::vector<Match> m = matches_of(stream);
        if (c.taken) {
            ASSERT_EQ(m.size(), 1u) << c.run << " at " << c.distance;
            EXPECT_EQ(m[0].length, c.run);
            EXPECT_EQ(m[0].distance, c.distance);
        } else {
            EXPECT_TRUE(m.empty()) << c.run << " at " << c.distance;
        }
        EXPECT_EQ(decompress_all(stream).data, data);
    }
}

TEST(PendroCompressor, HashesEnterEachByteAsItsValuePlusOne)
{
    // Position 1 goes into the table while hash 1 has seen only byte 5: if
    // the bytes not yet seen counted as zeros, its bucket would be that of
    // the window "\0\0\0\0Z" later on, and the repeat would be found by
    // accident. Entered as value + 1, a short history names no real window,
    // so only the compare of whole windows finds repeats, as everywhere
    // else in the stream.
    const std::string start = std::string("Q\0\0\0\0Z", 6) + "abcdefghijklmnopqrstuvw";
    const std::string data = start + std::string("\0\0\0\0Zx", 6) + "ABCDEFGHIJKLMNOP";
    EXPECT_TRUE(matches_of(compress_all(data)).empty());

    // Past the first ten bytes the same repeat is found.
    const std::string later = std::string("0123456789Q\0\0\0\0Z", 16) + "abcdefghijklmnopqrstuvw";
    const std::vector<Match> m = matches_of(compress_all(later + std::string("\0\0\0\0Zx", 6) + "ABCDEFGHIJKLMNOP"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].length, 5u);
    EXPECT_EQ(m[0].distance, later.size() - 11);
}

TEST(PendroCompressor, EmptyInputGivesNothing)
{
    EXPECT_EQ(compress_all(""), "");
    const Decoded d = decompress_all("");
    EXPECT_EQ(d.data, "");
    EXPECT_EQ(d.left_over, 0u);
}

TEST(PendroRoundTrip, ByteForByte)
{
    std::vector<std::pair<std::string, std::string>> samples = {
        {"one byte", "q"},
        {"random", suite::pseudoRandomBytes(300000, 1)},
        {"text", suite::pseudoText(1 << 20, 2)},
        {"zeros", std::string(200000, '\0')},
        {"binary", suite::readFile(suite::programPath("pendro"))},
        {"far repeat", [] {
             std::string r = suite::pseudoRandomBytes(100000, 3);
             return r + suite::pseudoRandomBytes(70000, 4) + r;
         }()},
    };
    for (size_t period = 1; period <= 33; ++period)
        samples.push_back({"period " + std::to_string(period), periodic(5000, period)});
    for (const auto& [name, data] : samples) {
        const std::string stream = compress_all(data);
        EXPECT_EQ(reference_decode(stream), data) << name;
        const Decoded d = decompress_all(stream);
        EXPECT_EQ(d.left_over, 0u) << name;
        EXPECT_TRUE(d.data == data) << name;
    }
}

TEST(PendroRoundTrip, FullBlockThenMore)
{
    // One whole 16 MiB block, then a second that repeats the first block's
    // start from the window half, 16 MiB - 1 back at most.
    const std::string block = suite::pseudoText(kBlockSize, 6);
    for (const std::string& data : {block, block + block.substr(0, 5000) + suite::pseudoRandomBytes(3000, 7)}) {
        const std::string stream = compress_all(data);
        const Decoded d = decompress_all(stream);
        EXPECT_EQ(d.left_over, 0u);
        ASSERT_EQ(d.data.size(), data.size());
        EXPECT_TRUE(d.data == data);
    }
}

TEST(PendroDecompressor, OverlappingCopiesRepeatTheirOwnOutput)
{
    const std::string seed_bytes = suite::pseudoRandomBytes(40, 8);
    for (uint32_t distance = 1; distance <= 32; ++distance) {
        for (uint32_t length : {1u, 4u, 5u, 12u, 31u, 33u, 64u, 200u}) {
            std::string stream;
            stream.push_back(static_cast<char>(distance - 1));
            stream += seed_bytes.substr(0, distance);
            std::vector<uint8_t> tokens(16);
            uint8_t* p = tokens.data();
            write_match(length, distance, p);
            stream.append(reinterpret_cast<const char*>(tokens.data()), static_cast<size_t>(p - tokens.data()));
            const std::string expected = reference_decode(stream);
            ASSERT_EQ(expected.size(), distance + length);
            EXPECT_EQ(decompress_all(stream).data, expected) << length << " at " << distance;
        }
    }
}

TEST(PendroDecompressor, MatchesBeforeTheStartStopTheDecoding)
{
    struct Case {
        const char* name;
        std::string stream;
        std::string decoded;  // what the tokens before the bad one give
        bool refused;
    };
    const std::string ab("\x01" "ab", 3);
    const Case cases[] = {
        {"first token", std::string("\x80\x00\x10", 3), "", true},
        {"one byte too far", ab + std::string("\x80\x00\x02", 3), "ab", true},
        {"back to the first byte", ab + std::string("\x83\x00\x01", 3), "ababab", false},
        {"16 MiB back", ab + std::string("\xC3\xFF\xFF\xFF", 4) + std::string("\x00z", 2), "ab", true},
        {"near match", ab + std::string("\x40\x02", 2), "ab", true},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t{1}, size_t{3}, kMaxDecodeInput}) {
            Decompressor d;
            ASSERT_TRUE(d.allocate());
            std::string out;
            std::string pending;
            uint64_t drained = 0;
            for (size_t at = 0; at < c.stream.size(); at += piece) {
                pending += c.stream.substr(at, piece);
                pending.erase(0, d.decode(reinterpret_cast<const uint8_t*>(pending.data()), pending.size()));
                d.drain(drained, [&](const uint8_t* p, size_t n) {
                    out.append(reinterpret_cast<const char*>(p), n);
                    return true;
                });
                drained = d.produced();
            }
            EXPECT_EQ(d.reaches_before_start(), c.refused) << c.name << " in pieces of " << piece;
            EXPECT_EQ(out, c.decoded) << c.name;
            EXPECT_EQ(out, reference_decode(c.stream)) << c.name;
        }
    }
}

TEST(PendroDecompressor, UnfinishedTokensAreLeftOver)
{
    const std::string stream = compress_all(suite::pseudoText(20000, 9));
    // Any cut gives what the complete tokens before it give.
    for (size_t cut = 0; cut <= stream.size(); cut += 97) {
        const std::string part = stream.substr(0, cut);
        const Decoded d = decompress_all(part, 1 + cut % 7);
        EXPECT_EQ(d.data, reference_decode(part));
        EXPECT_LE(d.left_over, kLongestToken);
    }
    EXPECT_EQ(decompress_all(std::string("\x05" "abc", 4)).left_over, 4u);
    EXPECT_EQ(decompress_all(std::string("\x40", 1)).left_over, 1u);
    EXPECT_EQ(decompress_all(std::string("\x80\x00", 2)).left_over, 2u);
    EXPECT_EQ(decompress_all(std::string("\xC0\x00\x00", 3)).left_over, 3u);
}
