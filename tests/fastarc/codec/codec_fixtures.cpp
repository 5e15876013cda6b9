/*
 * Builds test inputs, runs the codec on exactly sized buffers and decodes compressed chunks a
 * second time, independently, into a list of tokens. compress and decompress use one shared
 * CompressState, so its contents carry over from call to call and calls must not overlap. tokensOf
 * walks the control words and hands each match to readMatch; tokenAt and matchCount then query its
 * list.
 */
#include "tests/fastarc/codec/codec_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace fvxtest {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes hexBytes(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    // Digits are taken in pairs after the spaces are gone; an odd last digit is dropped, so "45 1"
    // gives the single byte 0x45.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string hexOf(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

Bytes distinctTriples(size_t size, uint32_t seed) {
    // A maximal 24-bit shift register: every 24-bit window of its output
    // occurs once per period, and 3 consecutive bytes are such a window.
    uint32_t state = (seed * 2654435761u) & 0xFFFFFF;
    // An all-zero register would feed back zeros for ever, so it starts from 1 instead.
    if (state == 0) state = 1;
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) {
        uint8_t byte = 0;
        for (int b = 0; b < 8; ++b) {
            uint32_t bit = ((state >> 23) ^ (state >> 22) ^ (state >> 21) ^ (state >> 16)) & 1;
            state = ((state << 1) | bit) & 0xFFFFFF;
            // Each new bit enters both the register and the output, so after three bytes the
            // register equals the last 24 bits written. A repeated triple would mean a repeated
            // register state, which cannot happen within one period.
            byte = static_cast<uint8_t>(byte << 1 | bit);
        }
        out[i] = byte;
    }
    return out;
}

void padWithRun(Bytes& input) { input.resize(4 * input.size(), 0); }

falvex::CompressState& sharedState() {
    static std::unique_ptr<falvex::CompressState> state(new falvex::CompressState());
    return *state;
}

Bytes compress(int level, const Bytes& input) {
    Bytes out(input.size() + falvex::FVX_DESTINATION_SLACK);
    uint32_t size = falvex::fvx_compress(level, sharedState(), input.data(), out.data(),
                                         static_cast<uint32_t>(input.size()));
    // A refused input returns 0 and leaves an empty vector, so callers that index the chunk need a
    // successful call.
    out.resize(size);
    return out;
}

Restored decompress(int level, const Bytes& chunk, size_t capacity) {
    Restored r;
    r.bytes.resize(capacity);
    r.size = falvex::fvx_decompress(level, sharedState(), chunk.data(), chunk.size(), r.bytes.data(),
                                    capacity);
    r.bytes.resize(r.size);
    return r;
}

void expectGoldenChunks(int level, const std::vector<GoldenChunk>& cases) {
    for (const GoldenChunk& c : cases) {
        Bytes chunk = compress(level, c.input);
        // The expected text must be written as hexOf prints it: lower case, with one space between
        // bytes.
        EXPECT_EQ(hexOf(chunk), c.chunk) << c.name;
        EXPECT_EQ(decompress(level, chunk, c.input.size()).bytes, c.input) << c.name;
    }
}

EqualCandidates equalCandidates() {
    EqualCandidates e;
    // Three separate slices of 20 bytes are used, so the fillers give no 3-byte match with one
    // another. The "wxyz" strings start at 0, 25 and 50, and the differing fifth letters end each
    // match at 4 bytes.
    Bytes f = distinctTriples(60, 41);
    auto add = [&](const std::string& text) { e.input.insert(e.input.end(), text.begin(), text.end()); };
    add("wxyzQ");
    e.input.insert(e.input.end(), f.begin(), f.begin() + 20);
    e.second = e.input.size();
    add("wxyzR");
    e.input.insert(e.input.end(), f.begin() + 20, f.begin() + 40);
    e.third = e.input.size();
    add("wxyzS");
    e.input.insert(e.input.end(), f.begin() + 40, f.end());
    return e;
}

namespace {

// Reads up to 4 bytes, lowest first, so 34 12 gives 0x1234. Bytes past the end count as 0, which
// lets a 4-byte read start at a shorter token near the end of the chunk.
uint32_t le(const Bytes& b, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n && at + i < b.size(); ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

// The caller must set position and match first: levels 1 and 2 leave them alone, and level 3
// rebuilds the token around the given position.
void readMatch(int level, const Bytes& chunk, size_t in, Token& t) {
    uint32_t v = le(chunk, in, 4);
    if (level == 1) {
        // Low bits 1 to 15 mean lengths 3 to 17 in two bytes; 0 means the third byte holds the
        // length.
        t.encoded = (v & 15) ? 2 : 3;
        t.length = (v & 15) ? (v & 15) + 2 : (v >> 16) & 0xFF;
    } else if (level == 2) {
        // The same scheme with a 3-bit field: 1 to 7 mean lengths 3 to 9.
        t.encoded = ((v >> 2) & 7) ? 2 : 3;
        t.length = ((v >> 2) & 7) ? ((v >> 2) & 7) + 2 : (v >> 16) & 0xFF;
    } else {
        // The low two bits select the form. Distances reach 63, 16383 and 1023 in the first three,
        // and 131071 in the last two.
        switch (v & 3) {
        case 0: t = {t.position, true, 3, 1, 0, (v & 0xFF) >> 2, 1}; break;
        case 1: t = {t.position, true, 3, 2, 0, (v & 0xFFFF) >> 2, 2}; break;
        case 2: t = {t.position, true, ((v >> 2) & 15) + 3, 2, 0, (v & 0xFFFF) >> 6, 3}; break;
        default:
            // Five nonzero bits give lengths 3 to 33; when they are 0, a fourth byte makes room
            // for lengths 3 to 258.
            if (v & 0x7C) t = {t.position, true, ((v >> 2) & 31) + 2, 3, 0, (v & 0xFFFFFF) >> 7, 4};
            else t = {t.position, true, ((v >> 7) & 0xFF) + 3, 4, 0, v >> 15, 5};
        }
    }
    // Read last, because encoded is known only now and the level 3 assignments put 0 here.
    t.value = le(chunk, in, t.encoded);
}

} // namespace

std::vector<Token> tokensOf(int level, const Bytes& chunk) {
    std::vector<Token> tokens;
    EXPECT_GE(chunk.size(), 3u);
    // The expectation above records a failure but does not stop, so this keeps the header reads
    // below within the chunk.
    if (chunk.size() < 3) return tokens;
    EXPECT_TRUE(chunk[0] & falvex::FVX_FLAG_COMPRESSED) << "chunk is stored";
    size_t in = falvex::fvx_header_size(chunk[0]);
    const size_t size = falvex::fvx_stored_uncompressed_size(chunk.data());
    size_t out = 0;
    while (out < size) {
        EXPECT_LE(in + 4, chunk.size()) << "control word past the chunk";
        uint32_t control = le(chunk, in, 4);
        EXPECT_TRUE(control & 0x80000000u);
        in += 4;
        // Bit 31 is no token, so a group has at most 31. A literal keeps the Token defaults, one
        // byte in and one byte out.
        for (int bit = 0; bit < 31 && out < size; ++bit) {
            Token t;
            t.position = out;
            if (control >> bit & 1) {
                t.match = true;
                readMatch(level, chunk, in, t);
            }
            in += t.encoded;
            out += t.length;
            tokens.push_back(t);
        }
        // Only an overrun is an error: a tiny chunk may end in padding, so in can stop short of
        // the chunk size.
        if (in > chunk.size()) {
            ADD_FAILURE() << "tokens run past the chunk";
            break;
        }
    }
    EXPECT_EQ(out, size) << "tokens do not add up to the uncompressed size";
    return tokens;
}

// Returns nullptr when position lies inside a match and not at a token's start. The pointer is
// into the given vector and lasts only as long as its elements stay in place.
const Token* tokenAt(const std::vector<Token>& tokens, size_t position) {
    for (const Token& t : tokens)
        if (t.position == position) return &t;
    return nullptr;
}

size_t matchCount(const std::vector<Token>& tokens) {
    size_t n = 0;
    for (const Token& t : tokens) n += t.match;
    return n;
}

} // namespace fvxtest
