// The chunk frame shared by every level: header forms, flags, the stored
// form and the give-up rule.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/fastarc/codec/codec_fixtures.h"
#include "tests/support/run_program.h"

using namespace fvxtest;
using falvex::CompressState;

namespace {

// The parameter is the compression level; each TEST_P below runs once for levels 1, 2 and 3.
class EveryLevel : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Falvex, EveryLevel, ::testing::Values(1, 2, 3));

TEST_P(EveryLevel, OneByteIsATwelveByteChunkUnderControlWord80000000) {
    const int level = GetParam();
    Bytes chunk(1 + 400, 0xEE); // the padding keeps what the destination held
    uint8_t byte = 'q';
    // 12 is the 3-byte short header plus a body of at least 9 bytes: a 4-byte control word, the
    // literal and 4 bytes of padding.
    ASSERT_EQ(falvex::fvx_compress(level, sharedState(), &byte, chunk.data(), 1), 12u);
    chunk.resize(12);
    // 0x40 is the marker bit, 0x01 says compressed, and the level sits in bits 2 and 3: level 1
    // gives 0x45, level 2 gives 0x49 and level 3 gives 0x4D.
    const uint8_t flags = static_cast<uint8_t>(0x41 | level << 2);
    // The control word is little-endian, so 00 00 00 80 is bit 31 alone; bit 0 is clear because
    // the single token is a literal.
    EXPECT_EQ(hexOf(chunk), hexOf(Bytes{flags, 12, 1, 0x00, 0x00, 0x00, 0x80, 'q', 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(falvex::fvx_chunk_level(chunk[0]), level);
    Restored r = decompress(level, chunk, 1);
    EXPECT_EQ(r.size, 1u);
    EXPECT_EQ(r.bytes, Bytes{'q'});
}

TEST_P(EveryLevel, HeaderIsShortBelow216BytesAndLongFromThere) {
    const int level = GetParam();
    for (size_t size : {215u, 216u}) {
        Bytes input = bytesOf(suite::pseudoText(size, 7));
        Bytes chunk = compress(level, input);
        const bool long_form = size == 216;
        EXPECT_EQ((chunk[0] & 0x02) != 0, long_form) << size;
        // The mask leaves out bit 1, the long-header flag checked above, and bits 2 and 3, which
        // hold the level.
        EXPECT_EQ(chunk[0] & 0xF1, 0x41) << size; // compressed, marker bit, bits 4-5 and 7 clear
        EXPECT_EQ(falvex::fvx_header_size(chunk[0]), long_form ? 9u : 3u);
        EXPECT_EQ(falvex::fvx_stored_chunk_size(chunk.data()), chunk.size());
        EXPECT_EQ(falvex::fvx_stored_uncompressed_size(chunk.data()), size);
        EXPECT_EQ(decompress(level, chunk, size).bytes, input);
    }
}

TEST_P(EveryLevel, ShortHeaderSizeFieldHoldsTheWholeChunk) {
    const int level = GetParam();
    // Seed 3 gives random bytes, the costly end; seed 4 only selects a run of one byte, the cheap
    // end.
    for (uint32_t seed : {3u, 4u}) {
        Bytes input = seed == 3 ? bytesOf(suite::pseudoRandomBytes(215, seed)) : Bytes(215, 'k');
        Bytes chunk = compress(level, input);
        // The worst case is 215 literals in 7 groups of up to 31: 3 + 7 * 4 + 215 = 246, which
        // still fits the one-byte size field.
        ASSERT_LE(chunk.size(), 246u);
        EXPECT_EQ(chunk[1], chunk.size());
        EXPECT_EQ(chunk[2], 215);
        EXPECT_EQ(decompress(level, chunk, 215).bytes, input);
    }
}

TEST_P(EveryLevel, LargeRandomInputIsStoredAsNinePlusSize) {
    const int level = GetParam();
    Bytes input = bytesOf(suite::pseudoRandomBytes(100000, 11));
    Bytes chunk = compress(level, input);
    ASSERT_EQ(chunk.size(), 9u + input.size());
    // Bit 0 is clear for stored data and bit 1 is set for the long header, so level 1 gives 0x46.
    EXPECT_EQ(chunk[0], 0x42 | level << 2);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), chunk.begin() + 9));
    EXPECT_EQ(decompress(level, chunk, input.size()).bytes, input);
}

TEST_P(EveryLevel, RandomInputsBelow42BytesAreNeverStored) {
    // Giving up needs a closed group of 31 tokens beyond three quarters of
    // the input and before its last 10 bytes: 42 bytes is the least.
    const int level = GetParam();
    for (size_t size = 1; size <= 42; ++size) {
        Bytes input = bytesOf(suite::pseudoRandomBytes(size, static_cast<uint32_t>(size)));
        Bytes chunk = compress(level, input);
        if (size < 42) {
            ASSERT_TRUE(chunk[0] & 0x01) << size;
            // Each byte is a literal here and each group of up to 31 costs a 4-byte control word.
            // Size 32 needs two groups: 3 + 8 + 32 = 43. Sizes 1 to 4 fall under the 9-byte
            // minimum body and give 12.
            EXPECT_EQ(chunk.size(), 3 + std::max<size_t>(9, 4 * ((size + 30) / 31) + size)) << size;
        } else {
            // Stored, 42 bytes take 45; as literals in two groups they would take 3 + 8 + 42 = 53.
            EXPECT_EQ(chunk.size(), 3 + size) << "stored";
            EXPECT_FALSE(chunk[0] & 0x01);
        }
        ASSERT_EQ(decompress(level, chunk, size).bytes, input) << size;
    }
}

TEST_P(EveryLevel, SizeZeroAndOversizedInputsYieldZeroAndWriteNothing) {
    const int level = GetParam();
    Bytes destination(16, 0x5A);
    uint8_t source[4] = {1, 2, 3, 4};
    EXPECT_EQ(falvex::fvx_compress(level, sharedState(), source, destination.data(), 0), 0u);
    // The source really has 4 bytes, so the size has to be refused before any input is read.
    EXPECT_EQ(falvex::fvx_compress(level, sharedState(), source, destination.data(),
                                   falvex::FVX_MAX_INPUT_SIZE + 1),
              0u);
    EXPECT_EQ(destination, Bytes(16, 0x5A));
}

TEST(FalvexDispatch, UnknownLevelsDoNothing) {
    Bytes destination(16, 0x5A);
    uint8_t source[4] = {1, 2, 3, 4};
    for (int level : {0, 4, -1}) {
        EXPECT_EQ(falvex::fvx_compress(level, sharedState(), source, destination.data(), 4), 0u);
        // The same buffer is source and destination, so a write by either call would show in the
        // comparison below.
        EXPECT_EQ(falvex::fvx_decompress(level, sharedState(), destination.data(), 16, destination.data(), 16), 0u);
    }
    EXPECT_EQ(destination, Bytes(16, 0x5A));
}

TEST_P(EveryLevel, OutputDoesNotDependOnWhatTheStateHeld) {
    // Only the counters are cleared per call; stale table contents from
    // another input or from garbage must never reach the chunk.
    const int level = GetParam();
    Bytes input = bytesOf(suite::pseudoText(50000, 21));
    Bytes reference = compress(level, input);
    // A private state, because the test overwrites its area and must control what each call finds
    // there.
    auto state = std::make_unique<CompressState>();
    for (int fill : {0x00, 0xFF, 0x37}) {
        std::memset(state->area, fill, sizeof state->area);
        Bytes other = bytesOf(suite::pseudoText(50000, 99));
        Bytes scratch(other.size() + 400);
        falvex::fvx_compress(level, *state, other.data(), scratch.data(), static_cast<uint32_t>(other.size()));
        // With fill 0x00 the area keeps what compressing the other text left behind, so stale but
        // plausible entries are tried. The other two fills replace those leftovers with uniform
        // garbage.
        if (fill != 0x00) std::memset(state->area, fill, sizeof state->area);
        Bytes chunk(input.size() + 400);
        chunk.resize(falvex::fvx_compress(level, *state, input.data(), chunk.data(),
                                          static_cast<uint32_t>(input.size())));
        EXPECT_EQ(chunk, reference) << "fill " << fill;
        Bytes restored(input.size());
        // The area is changed again so that decompression cannot lean on tables left by the
        // compression of the same input: 0x37 becomes 0x6D, for example.
        std::memset(state->area, fill ^ 0x5A, sizeof state->area);
        EXPECT_EQ(falvex::fvx_decompress(level, *state, chunk.data(), chunk.size(), restored.data(),
                                         restored.size()),
                  input.size());
        EXPECT_EQ(restored, input);
    }
}

TEST_P(EveryLevel, StateAtAnyAlignmentFitsItsArea) {
    // The tables start 1 to 8 bytes into the area, whatever its address;
    // the largest still ends inside it (the sanitizer build checks that).
    const int level = GetParam();
    Bytes input = bytesOf(suite::pseudoText(300000, 22));
    Bytes reference = compress(level, input);
    // Eight consecutive start addresses cover each remainder modulo 8, wherever the vector's own
    // storage begins.
    for (size_t offset = 0; offset < 8; ++offset) {
        // The storage ends exactly where the state ends, so an access past the area leaves the
        // allocation and the sanitizer can report it.
        std::vector<unsigned char> raw(offset + sizeof(CompressState));
        auto& state = *reinterpret_cast<CompressState*>(raw.data() + offset);
        Bytes chunk(input.size() + 400);
        chunk.resize(falvex::fvx_compress(level, state, input.data(), chunk.data(), static_cast<uint32_t>(input.size())));
        EXPECT_EQ(chunk, reference) << offset;
        Bytes restored(input.size());
        EXPECT_EQ(falvex::fvx_decompress(level, state, chunk.data(), chunk.size(), restored.data(), restored.size()),
                  input.size());
        EXPECT_EQ(restored, input) << offset;
    }
}

TEST_P(EveryLevel, BytesAfterTheChunkAreIgnored) {
    const int level = GetParam();
    for (const Bytes& input : {bytesOf(suite::pseudoText(3000, 23)), bytesOf(suite::pseudoRandomBytes(3000, 24))}) {
        Bytes chunk = compress(level, input);
        // The longer length is what decompress passes on, so the end of the data has to come from
        // the sizes in the header and not from the buffer length.
        chunk.resize(chunk.size() + 64, 0xA5);
        Restored r = decompress(level, chunk, input.size());
        EXPECT_EQ(r.size, input.size());
        EXPECT_EQ(r.bytes, input);
    }
}

TEST_P(EveryLevel, ControlWordsMarkMatchesAndEndWithClearBits) {
    // A long run: literals, then matches; the last group's bits beyond its
    // last token are 0 and bit 31 is always set.
    const int level = GetParam();
    Bytes input(5000, 'r');
    Bytes chunk = compress(level, input);
    // tokensOf itself checks bit 31 of each control word and that the token lengths add up to
    // 5000.
    std::vector<Token> tokens = tokensOf(level, chunk);
    EXPECT_GT(matchCount(tokens), 0u);
    // No match starts beyond last - 10 or ends within the last 4 bytes.
    for (const Token& t : tokens)
        if (t.match) {
            // The last index is 4999, so the latest allowed start is 4989, which is 5000 - 11.
            EXPECT_LE(t.position, input.size() - 11);
            EXPECT_LE(t.position + t.length, input.size() - 4);
            // Levels 1 and 2 keep a long length in one byte. The longest form of level 3 could
            // express 255 + 3 = 258, but the limit is the same for it.
            EXPECT_LE(t.length, 255u);
        }
    // Follows from the rule above: the last 4 bytes lie outside any match, so they have to be
    // literals.
    EXPECT_FALSE(tokens.back().match);
    EXPECT_EQ(decompress(level, chunk, input.size()).bytes, input);
}

} // namespace
