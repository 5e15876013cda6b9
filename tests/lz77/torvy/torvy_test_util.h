#pragma once
// Helpers shared by TORVY's codec tests: the codec driven through
// std::string buffers with their slack, and a plain byte-by-byte reading of
// the token format to check the fast decoder and the compressor against.

#include "lz77/torvy/block_compressor.h"
#include "lz77/torvy/block_decoder.h"
#include "lz77/torvy/code_tables.h"

#include <string>
#include <vector>

namespace torvy_test {

struct Token {
    bool match;
    int length;     // literal count or match length
    int distance;   // matches only
};

inline std::vector<uint8_t> compress(const std::string& data, int level = torvy::kDefaultLevel)
{
    std::vector<uint8_t> in(data.begin(), data.end());
    in.resize(data.size() + torvy::kSlack);
    std::vector<uint8_t> out(2 * data.size() + torvy::kSlack);
    const uint8_t* end = torvy::compress_block(in.data(), out.data(), data.size(), level);
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// The fast decoder, given its slack on both sides.
inline std::string decompress(const std::vector<uint8_t>& tokens, size_t expected_size)
{
    std::vector<uint8_t> in(tokens);
    in.resize(tokens.size() + torvy::kSlack);
    std::vector<uint8_t> out(expected_size + 64 + torvy::kSlack);
    const uint8_t* end = torvy::decompress_block(in.data(), in.data() + tokens.size(), out.data());
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(end - out.data()));
}

inline std::vector<Token> parse(const std::vector<uint8_t>& tokens)
{
    std::vector<Token> result;
    size_t at = 0;
    while (at < tokens.size()) {
        const int t = tokens[at];
        if (t >= torvy::kFirstMatchCode) {
            const torvy::CodeInfo info = torvy::code_info_table[t];
            result.push_back({true, info.length, (info.nibble << 8) | tokens[at + 1]});
            at += 2;
        } else {
            result.push_back({false, t + 1, 0});
            at += t + 2;
        }
    }
    return result;
}

// Exact-length, byte-at-a-time decoding: what the 16-byte moves must equal.
inline std::string reference_decode(const std::vector<uint8_t>& tokens)
{
    std::string out;
    size_t at = 0;
    for (const Token& t : parse(tokens)) {
        if (t.match) {
            for (int k = 0; k < t.length; ++k)
                out.push_back(out[out.size() - static_cast<size_t>(t.distance)]);
            at += 2;
        } else {
            out.append(reinterpret_cast<const char*>(tokens.data()) + at + 1, static_cast<size_t>(t.length));
            at += static_cast<size_t>(t.length) + 1;
        }
    }
    return out;
}

} // namespace torvy_test
