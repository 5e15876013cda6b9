#pragma once
// pendro's codec driven the way the program drives it, over strings, plus a
// byte-at-a-time reading of the token format to check the decoder against.

#include "lz77/pendro/compressor.h"
#include "lz77/pendro/decompressor.h"
#include "lz77/pendro/token_format.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendro_test {

inline std::string compress_all(const std::string& data)
{
    pendro::Compressor c;
    if (!c.allocate())
        throw std::runtime_error("no memory for the compressor");
    std::vector<uint8_t> tokens(pendro::max_compressed_size(pendro::kBlockSize));
    std::string out;
    for (size_t at = 0; at < data.size(); at += pendro::kBlockSize) {
        const size_t n = std::min(pendro::kBlockSize, data.size() - at);
        std::copy(data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + n), c.block());
        const uint8_t* end = c.compress_block(n, tokens.data());
        out.append(reinterpret_cast<const char*>(tokens.data()), static_cast<size_t>(end - tokens.data()));
    }
    return out;
}

struct Decoded {
    std::string data;
    size_t left_over = 0;  // bytes of an unfinished token at the end
};

// Feeds the stream in pieces of `piece` bytes, carrying unfinished tokens.
inline Decoded decompress_all(const std::string& stream, size_t piece = pendro::kMaxDecodeInput)
{
    pendro::Decompressor d;
    if (!d.allocate())
        throw std::runtime_error("no memory for the decompressor");
    Decoded result;
    std::string pending;
    uint64_t drained = 0;
    for (size_t at = 0; at < stream.size(); at += piece) {
        pending += stream.substr(at, piece);
        const size_t used = d.decode(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
        d.drain(drained, [&](const uint8_t* p, size_t n) {
            result.data.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        drained = d.produced();
        pending.erase(0, used);
    }
    result.left_over = pending.size();
    return result;
}

// Byte by byte, straight from the format's table. Stops at an unfinished
// token and at a match that reaches before the start; `used` gets the
// bytes of the whole tokens before it.
inline std::string reference_decode(const std::string& stream, size_t* used = nullptr)
{
    std::string out;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(stream[i]); };
    size_t at = 0;
    while (at < stream.size()) {
        const unsigned t = byte(at);
        uint32_t length = 0;
        uint32_t distance = 0;
        size_t size = 0;
        if (t < 64) {
            size = t + 2;
            if (at + size > stream.size())
                break;
            out.append(stream, at + 1, t + 1);
            at += size;
            continue;
        }
        if (t < 128) {
            size = 2;
            if (at + size > stream.size())
                break;
            length = 5 + ((t - 64) >> 3);
            distance = (((t & 7) << 8) | byte(at + 1)) + 1;
        } else if (t < 192) {
            size = 3;
            if (at + size > stream.size())
                break;
            length = t - 127;
            distance = ((byte(at + 1) << 8) | byte(at + 2)) + 1;
        } else {
            size = 4;
            if (at + size > stream.size())
                break;
            length = t - 191;
            distance = ((byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3)) + 1;
        }
        if (distance > out.size())
            break;
        for (uint32_t k = 0; k < length; ++k)
            out.push_back(out[out.size() - distance]);
        at += size;
    }
    if (used != nullptr)
        *used = at;
    return out;
}

struct Match {
    uint32_t length;
    uint32_t distance;
};

// The match tokens of a stream, in order.
inline std::vector<Match> matches_of(const std::string& stream)
{
    std::vector<Match> out;
    size_t at = 0;
    while (at < stream.size()) {
        const unsigned t = static_cast<uint8_t>(stream[at]);
        const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(stream[at + k])); };
        if (t < 64) {
            at += t + 2;
        } else if (t < 128) {
            out.push_back({5 + ((t - 64) >> 3), (((t & 7) << 8) | b(1)) + 1});
            at += 2;
        } else if (t < 192) {
            out.push_back({t - 127, ((b(1) << 8) | b(2)) + 1});
            at += 3;
        } else {
            out.push_back({t - 191, ((b(1) << 16) | (b(2) << 8) | b(3)) + 1});
            at += 4;
        }
    }
    return out;
}

} // namespace pendro_test
