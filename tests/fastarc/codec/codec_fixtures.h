#pragma once
// Shared fixtures for the codec tests: buffers sized exactly (so the
// sanitizer build sees any access past them), filler data without repeats,
// and a structural reader of token streams.

#include <cstdint>
#include <string>
#include <vector>

#include "fastarc/codec/falvex.h"

namespace fvxtest {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text);
Bytes hexBytes(const std::string& hex); // "45 11 10 ..." (spaces ignored)
std::string hexOf(const Bytes& bytes);

// Bytes in which no 3-byte string occurs twice (up to 16 MiB), so that no
// level finds a match in them: a filler that adds no matches of its own.
Bytes distinctTriples(size_t size, uint32_t seed = 1);

// Appends a run three times the input's length, so that a mostly
// incompressible front does not make the chunk give up and be stored.
void padWithRun(Bytes& input);

falvex::CompressState& sharedState();

// The chunk, trimmed to its size; compressed into exactly size + 400 bytes.
Bytes compress(int level, const Bytes& input);
// Decompresses into exactly capacity bytes; result has the returned size.
struct Restored {
    uint32_t size = 0;
    Bytes bytes;
};
Restored decompress(int level, const Bytes& chunk, size_t capacity);

// Chunks that the format spells out byte for byte.
struct GoldenChunk {
    const char* name;
    Bytes input;
    const char* chunk; // hex
};
void expectGoldenChunks(int level, const std::vector<GoldenChunk>& cases);

// "wxyzQ", filler, "wxyzR" (a match of 4 on the first), filler, "wxyzS":
// at third both earlier strings offer a match of 4 bytes.
struct EqualCandidates {
    Bytes input;
    size_t second = 0;
    size_t third = 0;
};
EqualCandidates equalCandidates();

// One token of a compressed chunk as the format lays it out.
struct Token {
    size_t position = 0; // in the uncompressed data
    bool match = false;
    size_t length = 1;   // bytes of output it stands for
    size_t encoded = 1;  // bytes it takes in the body
    uint32_t value = 0;  // its bytes, little-endian (matches only)
    size_t distance = 0; // level 3 only
    int form = 0;        // level 3 only, 1 to 5
};

// Reads the tokens of a compressed chunk of the given level; fails the
// calling test when the chunk is stored or its stream does not add up.
std::vector<Token> tokensOf(int level, const Bytes& chunk);
const Token* tokenAt(const std::vector<Token>& tokens, size_t position);
size_t matchCount(const std::vector<Token>& tokens);

} // namespace fvxtest
