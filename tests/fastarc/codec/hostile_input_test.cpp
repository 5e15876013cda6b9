// The decoder faces chunks from outside: cut, corrupted or crafted, they
// decompress to 0 or to the right output, never outside the two buffers
// (which are sized exactly, so the sanitizer build sees any stray access).

#include <gtest/gtest.h>

#include <cstring>

#include "tests/fastarc/codec/codec_fixtures.h"
#include "tests/support/run_program.h"

using namespace fvxtest;

namespace {

class Hostile : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Falvex, Hostile, ::testing::Values(1, 2, 3));

std::vector<Bytes> sampleInputs() {
    Bytes mixed = bytesOf(suite::pseudoText(1500, 31));
    Bytes noise = bytesOf(suite::pseudoRandomBytes(300, 32));
    mixed.insert(mixed.begin() + 700, noise.begin(), noise.end());
    return {Bytes{0x42}, bytesOf(suite::pseudoText(215, 30)), mixed, Bytes(3000, 'z'),
            bytesOf(suite::pseudoRandomBytes(2000, 33))};
}

void setChunkSize(Bytes& chunk, uint32_t size) {
    if (chunk[0] & falvex::FVX_FLAG_LONG_HEADER) std::memcpy(&chunk[1], &size, 4);
    else chunk[1] = static_cast<uint8_t>(size);
}

void setUncompressedSize(Bytes& chunk, uint32_t size) {
    if (chunk[0] & falvex::FVX_FLAG_LONG_HEADER) std::memcpy(&chunk[5], &size, 4);
    else chunk[2] = static_cast<uint8_t>(size);
}

TEST_P(Hostile, ChunksShorterThanTheyDeclareYieldZero) {
    const int level = GetParam();
    for (const Bytes& input : sampleInputs()) {
        Bytes chunk = compress(level, input);
        for (size_t cut = 0; cut < chunk.size(); ++cut) {
            Bytes shorter(chunk.begin(), chunk.begin() + cut);
            ASSERT_EQ(decompress(level, shorter, input.size()).size, 0u) << "cut " << cut;
        }
    }
}

TEST_P(Hostile, CutShortTokenStreamsYieldZeroNotAPartialResult) {
    // The header is made to agree with the cut, so only the stream itself
    // tells. Bodies at the 9-byte minimum carry padding that may go; any
    // other lost byte is a lost literal at the end.
    const int level = GetParam();
    for (const Bytes& input : sampleInputs()) {
        Bytes chunk = compress(level, input);
        const size_t header = falvex::fvx_header_size(chunk[0]);
        for (size_t cut = header; cut < chunk.size(); ++cut) {
            Bytes shorter(chunk.begin(), chunk.begin() + cut);
            setChunkSize(shorter, static_cast<uint32_t>(cut));
            Restored r = decompress(level, shorter, input.size());
            if (chunk.size() - header > falvex::FVX_MIN_BODY_SIZE || !(chunk[0] & 1)) {
                ASSERT_EQ(r.size, 0u) << "cut " << cut << " of " << chunk.size();
            } else if (r.size != 0) {
                ASSERT_TRUE(r.bytes == input);
            }
        }
    }
}

TEST_P(Hostile, SingleByteCorruptionsStayInBounds) {
    const int level = GetParam();
    for (const Bytes& input : sampleInputs()) {
        const Bytes chunk = compress(level, input);
        for (size_t at = 0; at < chunk.size(); ++at)
            for (uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
                Bytes bad = chunk;
                bad[at] ^= flip;
                Restored r = decompress(level, bad, input.size());
                ASSERT_LE(r.size, input.size());
            }
    }
}

TEST_P(Hostile, DeclaredSizesBeyondTheBuffersYieldZero) {
    const int level = GetParam();
    Bytes input = bytesOf(suite::pseudoText(5000, 34));
    Bytes noise = bytesOf(suite::pseudoRandomBytes(5000, 35));
    for (const Bytes& source : {input, noise}) { // compressed and stored
        const Bytes chunk = compress(level, source);
        // More output than the destination holds.
        EXPECT_EQ(decompress(level, chunk, source.size() - 1).size, 0u);
        for (uint32_t usize : {uint32_t(source.size() + 1), 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            Bytes bad = chunk;
            setUncompressedSize(bad, usize);
            EXPECT_EQ(decompress(level, bad, source.size()).size, 0u) << usize;
        }
        // A chunk size beyond the bytes at hand, or inside the header.
        for (uint32_t csize : {uint32_t(chunk.size() + 1), 0xFFFFFFFFu, 0u, 1u, 8u}) {
            Bytes bad = chunk;
            setChunkSize(bad, csize);
            EXPECT_EQ(decompress(level, bad, source.size()).size, 0u) << csize;
        }
    }
    // Cut inside the header itself.
    for (size_t n : {0u, 1u, 2u, 8u}) {
        Bytes stub(n, 0x47);
        EXPECT_EQ(decompress(level, stub, 100).size, 0u) << n;
    }
}

TEST_P(Hostile, TinyDeclaredSizesCannotWrapTheBoundChecks) {
    // Short header, compressed, declared sizes 0 to 12, a control word
    // whose first token is a match of each form: the frame must refuse it
    // rather than let (size - 1) - 10 wrap.
    const int level = GetParam();
    const uint8_t flags = static_cast<uint8_t>(0x41 | level << 2);
    for (uint32_t usize = 0; usize <= 12; ++usize)
        for (uint8_t token : {0x00, 0x0C, 0x31, 0x47, 0xFF}) {
            Bytes chunk = {flags, 0, static_cast<uint8_t>(usize), 0x01, 0x00, 0x00, 0x80,
                           token, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
            chunk[1] = static_cast<uint8_t>(chunk.size());
            Restored r = decompress(level, chunk, usize);
            EXPECT_EQ(r.size, 0u) << "size " << usize << " token " << int(token);
        }
}

TEST_P(Hostile, StaleTablePositionsNearTheLimitAreRefused) {
    // A state left full of 0xFF.. holds positions near 2^32 in every slot;
    // a match naming a slot this chunk never entered must fail, not reach
    // back by wrap-around.
    const int level = GetParam();
    auto state = std::make_unique<falvex::CompressState>();
    for (int fill : {0xFF, 0xFE, 0x80}) {
        std::memset(state->area, fill, sizeof state->area);
        const uint8_t flags = static_cast<uint8_t>(0x41 | level << 2);
        Bytes chunk = {flags, 0, 100, 0x02, 0x00, 0x00, 0x80, 'a', 0xF1, 0xFF, 0xFF, 0xFF, 0xFF};
        chunk.resize(chunk.size() + 120, 'b');
        chunk[1] = static_cast<uint8_t>(chunk.size());
        Bytes out(100);
        EXPECT_EQ(falvex::fvx_decompress(level, *state, chunk.data(), chunk.size(), out.data(), out.size()), 0u)
            << "fill " << fill;
    }
}

TEST_P(Hostile, ControlWordsWithoutTheirTopBitStayBounded) {
    // Control words of 0 never run out of flags; the stream must still end
    // when the chunk or the output does.
    const int level = GetParam();
    const uint8_t flags = static_cast<uint8_t>(0x43 | level << 2);
    for (uint32_t usize : {20u, 300u, 5000u}) {
        Bytes chunk(9 + 400, 0);
        chunk[0] = flags;
        uint32_t csize = static_cast<uint32_t>(chunk.size());
        std::memcpy(&chunk[1], &csize, 4);
        std::memcpy(&chunk[5], &usize, 4);
        Restored r = decompress(level, chunk, usize);
        EXPECT_TRUE(r.size == 0 || r.size == usize);
    }
}

} // namespace

TEST_P(Hostile, DamagedControlWordsMidStreamStayBounded) {
    // A word of 0 or 1 far from both ends of a long chunk, where the decoder
    // takes whole groups at a time.
    const int level = GetParam();
    const Bytes input = bytesOf(suite::pseudoText(20000, 34));
    const Bytes chunk = compress(level, input);
    const std::vector<Token> tokens = tokensOf(level, chunk);
    size_t word = falvex::fvx_header_size(chunk[0]);
    for (size_t t = 0; t < tokens.size() / 2; t += 31) {
        word += 4;
        for (size_t i = t; i < t + 31; ++i) word += tokens[i].encoded;
    }
    for (uint32_t damaged : {0u, 1u}) {
        Bytes bad = chunk;
        std::memcpy(&bad[word], &damaged, 4);
        Restored r = decompress(level, bad, input.size());
        EXPECT_TRUE(r.size == 0 || r.size == input.size()) << "word " << damaged;
    }
}

namespace {

// A level-3 chunk restoring to size bytes: literals (0, 1, 2, ...) up to
// position at, there one 4-byte match token (length, distance), and literals
// behind it for the rest; 200 bytes of padding behind the stream make the
// decoder meet the match far from the end of the chunk too.
Bytes level3ChunkWithMatch(uint32_t size, uint32_t at, uint32_t length, uint32_t distance) {
    Bytes body;
    uint32_t produced = 0;
    size_t token = 0;
    size_t word = 0;
    uint32_t flags = 0;
    auto close = [&] { uint32_t w = flags | 0x80000000u; std::memcpy(&body[word], &w, 4); };
    while (produced < size) {
        if (token % 31 == 0) {
            if (token != 0) close();
            word = body.size();
            body.resize(body.size() + 4);
            flags = 0;
        }
        if (produced == at) {
            flags |= 1u << (token % 31);
            const uint32_t v = 3 | (length - 3) << 7 | distance << 15; // the 4-byte form
            body.resize(body.size() + 4);
            std::memcpy(&body[body.size() - 4], &v, 4);
            produced += length;
        } else {
            body.push_back(static_cast<uint8_t>(produced));
            ++produced;
        }
        ++token;
    }
    close();
    body.resize(body.size() + 200);
    Bytes chunk(9);
    chunk[0] = 0x4F; // level 3, compressed, long header
    const uint32_t chunkSize = static_cast<uint32_t>(9 + body.size());
    std::memcpy(&chunk[1], &chunkSize, 4);
    std::memcpy(&chunk[5], &size, 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

} // namespace

TEST(HostileLevel3, MatchesFarFromTheEndsAreCheckedLikeAnyOther) {
    // The match at 40 of 400 bytes (or of fewer, to run past the end): the
    // decoder takes it a group at a time, with its fast and slow copies.
    const struct {
        const char* what;
        uint32_t size, length, distance;
        bool restores;
    } cases[] = {
        {"a long match at a fair distance", 400, 255, 20, true},
        {"a long match running into the last 4 bytes", 40 + 255 + 3, 255, 20, false},
        {"a long match ending 4 bytes before the end", 40 + 255 + 4, 255, 20, true},
        {"a 32-byte match 16 back", 400, 32, 16, true},
        {"a short match reaching before the output", 400, 20, 41, false},
        {"a short match 2 back", 400, 20, 2, false},
        {"a 3-byte match 3 back", 400, 3, 3, true},
        {"a 4-byte match exactly its distance back", 400, 4, 4, true},
        {"a 4-byte match 3 back, overlapping itself", 400, 4, 3, true},
    };
    const uint32_t at = 40;
    for (const auto& c : cases) {
        const Bytes chunk = level3ChunkWithMatch(c.size, at, c.length, c.distance);
        const Restored r = decompress(3, chunk, c.size);
        if (!c.restores) {
            EXPECT_EQ(r.size, 0u) << c.what;
            continue;
        }
        // What a forward byte-by-byte copy gives.
        Bytes expected;
        for (uint32_t p = 0; p < c.size; ++p)
            expected.push_back(p >= at && p < at + c.length ? expected[p - c.distance] : static_cast<uint8_t>(p));
        ASSERT_EQ(r.size, c.size) << c.what;
        EXPECT_EQ(hexOf(r.bytes), hexOf(expected)) << c.what;
    }
}
