// The exact block tokens TORVY's compressor produces, pinned by their
// digests: the program keeps them in memory only, so they are taken here
// through the codec, block by block as the program cuts a file. A speed
// change that moves one token byte fails here. Every block is also decoded
// and compared with its input.

#include "lz77/torvy/block_compressor.h"
#include "lz77/torvy/block_decoder.h"
#include "lz77/torvy/code_tables.h"
#include "tests/support/golden_inputs.h"
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(TorvyGolden, BlockTokensKeepTheirBytes)
{
    torvy::init_code_tables();
    const std::string text = suite::goldenText(300000, 61);
    const std::string binary = suite::goldenBinary(300000, 62);
    const struct {
        const char* name;
        const std::string* data;
        size_t blockSize;
        int level;
        const char* sha256;
    } cases[] = {
        {"text, 4 KiB blocks, level 10", &text, 4096, 10, "59ac053bfd7b88e97f6c28be9dbf8b4ec50cd2d1d4e029bdced9f740494d733f"},
        {"text, 64 KiB blocks, level 10", &text, 65536, 10, "bb7ac30d47147b92784d6313ce07314b7a7708a3deae1ddf1c207ce5b33d9d40"},
        {"text, 4 KiB blocks, level 1", &text, 4096, 1, "68d334895b2e2a34d0e1fa41ed53f8b7bba6b43ce6857a579b7bb3daf8bce89e"},
        {"binary, 4 KiB blocks, level 10", &binary, 4096, 10, "b8d3aa0acaf82d16a0d3b9d6981d7309a5c44afdd611c06ea4e3e9f79c4cd5dd"},
        {"binary, 64 KiB blocks, level 100", &binary, 65536, 100, "dc7ae62205ab3e64f410aaac94c307a8bc444c2af9139818120a9778f5e30260"},
    };
    for (const auto& c : cases) {
        std::string tokens;  // every block's tokens, one after the other
        for (size_t at = 0; at < c.data->size(); at += c.blockSize) {
            const size_t count = std::min(c.blockSize, c.data->size() - at);
            std::vector<uint8_t> in(c.data->begin() + static_cast<ptrdiff_t>(at),
                                    c.data->begin() + static_cast<ptrdiff_t>(at + count));
            in.resize(count + torvy::kSlack);
            std::vector<uint8_t> out(2 * count + torvy::kSlack);
            const uint8_t* end = torvy::compress_block(in.data(), out.data(), count, c.level);
            tokens.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(end - out.data()));

            std::vector<uint8_t> decoded(count + 64 + torvy::kSlack);
            const uint8_t* decodedEnd = torvy::decompress_block(out.data(), end, decoded.data());
            ASSERT_EQ(static_cast<size_t>(decodedEnd - decoded.data()), count) << c.name << " at " << at;
            EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + static_cast<ptrdiff_t>(count), in.begin()))
                << c.name << " at " << at;
        }
        EXPECT_EQ(suite::sha256Hex(tokens), c.sha256) << c.name;
    }
}
