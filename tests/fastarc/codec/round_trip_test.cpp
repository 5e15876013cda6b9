// Every level restores every kind of input byte for byte.

#include <gtest/gtest.h>

#include "tests/fastarc/codec/codec_fixtures.h"
#include "tests/support/run_program.h"

using namespace fvxtest;

namespace {

// Little-endian records with slowly changing fields: the kind of binary
// that compresses a little at every level.
Bytes binaryRecords(size_t size, uint32_t seed) {
    // The byte order is written out by hand with shifts, so the bytes are the same on a host of
    // either endianness.
    Bytes out;
    // At least 8 noise bytes exist even for size 0, so the modulo below has no zero divisor. For
    // the 1 << 19 bytes used here there are 65544 noise bytes for 32768 records, so the noise does
    // not repeat.
    Bytes noise = bytesOf(suite::pseudoRandomBytes(size / 8 + 8, seed));
    for (uint32_t i = 0; out.size() < size; ++i) {
        // Field one steps by 1, field two by 16, field three changes once in 64 records, and field
        // four is a single noise byte widened to 32 bits.
        uint32_t fields[4] = {i, i * 16 + 0x400000, 0x12345678u ^ (i >> 6), noise[i % noise.size()]};
        for (uint32_t f : fields)
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(f >> (8 * b)));
    }
    // Records are appended 16 bytes at a time, so the loop may overshoot by up to 15 bytes. Size
    // 20 gives two records, 32 bytes, cut back to 20.
    out.resize(size);
    return out;
}

struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> inputs() {
    std::vector<Input> all;
    all.push_back({"one byte", Bytes{0x7F}});
    for (size_t size : {215u, 216u}) all.push_back({"text " + std::to_string(size), bytesOf(suite::pseudoText(size, 5))});
    all.push_back({"random", bytesOf(suite::pseudoRandomBytes(300000, 8))});
    all.push_back({"all equal", Bytes(200000, 0)});
    all.push_back({"text", bytesOf(suite::pseudoText(1 << 20, 9))});
    all.push_back({"binary", binaryRecords(1 << 19, 10)});
    Bytes mixed = bytesOf(suite::pseudoText(100000, 12));
    Bytes noise = bytesOf(suite::pseudoRandomBytes(100000, 13));
    // The noise goes into the middle: 50000 bytes of text, 100000 of noise, then the other 50000
    // of text, so the codec has to pass from matches to literals and back within one input.
    mixed.insert(mixed.begin() + 50000, noise.begin(), noise.end());
    all.push_back({"text around noise", mixed});
    // Sizes at the edges of the main part (last - 10), of the first groups
    // of 31 tokens and of the give-up rule.
    for (size_t size : {2u, 3u, 4u, 9u, 10u, 11u, 12u, 13u, 14u, 30u, 31u, 32u, 41u, 42u, 43u, 62u, 63u, 64u,
                        93u, 94u, 124u, 125u, 255u, 256u, 257u, 4095u, 4096u, 4097u})
        for (int kind = 0; kind < 3; ++kind) {
            // The size doubles as the seed, so a failing name such as "size 43 kind 1" is enough
            // to rebuild the same input.
            Bytes b = kind == 0   ? bytesOf(suite::pseudoText(size, static_cast<uint32_t>(size)))
                      : kind == 1 ? bytesOf(suite::pseudoRandomBytes(size, static_cast<uint32_t>(size)))
                                  : Bytes(size, 'x');
            all.push_back({"size " + std::to_string(size) + " kind " + std::to_string(kind), b});
        }
    return all;
}

class RoundTrip : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Falvex, RoundTrip, ::testing::Values(1, 2, 3));

TEST_P(RoundTrip, EveryInputComesBackByteForByte) {
    const int level = GetParam();
    for (const Input& in : inputs()) {
        // The ASSERT lines stop this level at its first bad input, and the streamed name tells
        // which one it was.
        Bytes chunk = compress(level, in.bytes);
        // This check stands before chunk[0] is read, so a chunk that came back too short fails
        // here and is not indexed.
        ASSERT_GE(chunk.size(), falvex::FVX_MIN_CHUNK_SIZE) << in.name;
        ASSERT_LE(chunk.size(), in.bytes.size() + falvex::FVX_DESTINATION_SLACK) << in.name;
        EXPECT_EQ(falvex::fvx_chunk_level(chunk[0]), level);
        Restored r = decompress(level, chunk, in.bytes.size());
        ASSERT_EQ(r.size, in.bytes.size()) << in.name;
        // The buffers are compared inside a bool so that a mismatch prints the input's name and
        // not the bytes.
        ASSERT_TRUE(r.bytes == in.bytes) << in.name;
    }
}

TEST_P(RoundTrip, RoomierDestinationsChangeNothing) {
    const int level = GetParam();
    Bytes input = bytesOf(suite::pseudoText(70000, 14));
    Bytes chunk = compress(level, input);
    // The destination has 1000 bytes to spare, yet the reported size must be that of the input and
    // not of the room given.
    Restored r = decompress(level, chunk, input.size() + 1000);
    EXPECT_EQ(r.size, input.size());
    EXPECT_TRUE(r.bytes == input);
}

TEST_P(RoundTrip, CompressibleInputsShrink) {
    const int level = GetParam();
    Bytes text = bytesOf(suite::pseudoText(1 << 20, 15));
    // The bounds are loose on purpose of holding at each of the three levels: under 524288 bytes
    // for the text here and under 26214 for the zeros below.
    EXPECT_LT(compress(level, text).size(), text.size() / 2);
    Bytes zeros(1 << 20, 0);
    EXPECT_LT(compress(level, zeros).size(), zeros.size() / 40);
}

} // namespace
