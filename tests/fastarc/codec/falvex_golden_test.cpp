// The exact chunks each level writes, pinned by their digests, so that a
// change to the codec's loops that moves one byte of a chunk fails here.
// Each chunk is also restored and compared with its input.

#include "fastarc/codec/falvex.h"
#include "tests/support/golden_inputs.h"
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Compresses eight generated inputs at levels 1 to 3 and compares the SHA-256 of each chunk with a
// recorded digest, then decompresses the chunk and compares the result with the input. The table
// of digests drives the test: each row names its input by text, and the loop looks that name up in
// the generated list. One compressor state is passed to every call in both directions and is not
// reset here between rows.
struct Input {
    const char* name;
    std::string bytes;
};

// Both header forms, one group and many, chunks that compress and one that
// is stored.
std::vector<Input> inputs()
{
    // Each input has three rows in kChunks, one per level, so changing a size or second argument
    // here means recording three new digests. An input without a row is generated but never
    // compressed.
    return {
        {"text 100", suite::goldenText(100, 1)},
        {"binary 215", suite::goldenBinary(215, 2)},
        {"text 216", suite::goldenText(216, 3)},
        {"binary 5000", suite::goldenBinary(5000, 4)},
        {"text 65536", suite::goldenText(65536, 5)},
        {"binary 300000", suite::goldenBinary(300000, 6)},
        {"text 1048576", suite::goldenText(1048576, 7)},
        {"noise 70000", suite::goldenNoise(70000, 8)},
    };
}

struct Expected {
    int level;
    const char* input;
    const char* sha256;
};

// A digest covers the whole chunk, header included, but not the unused rest of the destination
// buffer.
const Expected kChunks[] = {
    {1, "text 100", "a802e89ebc5f5ff21aeb89910a180a920951300bbb2d12380760414be6d26f7f"},
    {1, "binary 215", "cf470293ad90a09dbb29342867ad16be0d616cd3f6b4022532aea15af0c46e31"},
    {1, "text 216", "ee5045a47ea56d605d22c872dcf43c129904d74f036ed531ca34fbe66cbdfea0"},
    {1, "binary 5000", "8184edd313f5a58750dad9780c60e1329deee2553df14f55355d824ae44cdf61"},
    {1, "text 65536", "704e5613846e99ca9a5ed1364d88a1dce0243466473df613be6ba7e5dd351f0f"},
    {1, "binary 300000", "cb1ef950beae40712b8c20734ec930f252426585cc64558466cc6056cc76c06f"},
    {1, "text 1048576", "42aa03f49ae10180a1816e8736055ca63380148cca6309b3f248ccfba24f2970"},
    {1, "noise 70000", "d299bf0142c394aae072c3c69c608e06b4c8d091e5e4aa079db5540a923dd9d1"},
    {2, "text 100", "9ee3be61a19439dd35753007b3d6bb10e697257905fa375f7d72f126cbb52e5f"},
    {2, "binary 215", "d945df358087a433e415d5c89e50c4cdb8cadf1b10c9a2575524ab4156519590"},
    {2, "text 216", "e5439d18118495cce9433c68794c201c0ce9db8bd35e1aaddb02dd2df2418c70"},
    {2, "binary 5000", "4b99480021fb5c31a811bc19a1b88f99e33134dc6d974af38d28d9432c390d32"},
    {2, "text 65536", "3e0ae007707fca2b244c8ff159c1d3e89236d1663c4bcce385f30003f11d7f27"},
    {2, "binary 300000", "ec8ab811e7da815c4a250fba859703e444e616b951420d6b9a40c9373cf04287"},
    {2, "text 1048576", "7f5b8869831d1b12e14a15506d137b508a1cf44c6adf67c98ef7cc6af519c72c"},
    {2, "noise 70000", "49efeb9beb34c2311253f5a60348fcabbc70ce740020872c1b13fad26a177da5"},
    {3, "text 100", "0c386cd3f52b27499c78213feebfdb31189e7cbbf3544277a54fdccb32e9d581"},
    {3, "binary 215", "7946cc5a308df2d80aae6806ec063fba55d70ac1529d2e1acad33bf9ec9b09c6"},
    {3, "text 216", "6e9be351225dcb379b8c60b91df5d585c62f936e89961b6bc95e08d1002699bb"},
    {3, "binary 5000", "284fa0c42cf0ff6f3a3382583a0340e8b9f8af05c7973074a611f76f3540fe86"},
    {3, "text 65536", "434554f91e514be5205b58428f9bba42a0036db8641054a2021d373fbe90aac8"},
    {3, "binary 300000", "1c674663771d23b332323a6e41c6bd0ccd3efb350c93888f94a95e28285816aa"},
    {3, "text 1048576", "a436976c16dce146ad9703890f3e77e0c80c136ddcb29196b11e6a1b6005751d"},
    {3, "noise 70000", "236a28f6087214ceec3367e34095dfc293080776370cccf4b6fa29f7e72d0702"},
};

} // namespace

TEST(FalvexGolden, ChunksOfEveryLevelKeepTheirBytes)
{
    auto state = std::make_unique<falvex::CompressState>();
    const std::vector<Input> all = inputs();
    for (const Expected& e : kChunks) {
        const Input* input = nullptr;
        // Wrapping one side in std::string compares the characters; two const char* would compare
        // addresses. The pointer found stays valid because the list outlives the loop.
        for (const Input& i : all)
            if (i.name == std::string(e.input))
                input = &i;
        // A row whose name matches no input stops the test here, before the null pointer is
        // dereferenced.
        ASSERT_NE(input, nullptr) << e.input;
        const auto* source = reinterpret_cast<const uint8_t*>(input->bytes.data());
        const uint32_t size = static_cast<uint32_t>(input->bytes.size());
        // Room beyond the input size is needed because data that does not compress is stored
        // behind a header, making the chunk longer than its input.
        std::vector<uint8_t> chunk(size + falvex::FVX_DESTINATION_SLACK);
        const uint32_t chunkSize = falvex::fvx_compress(e.level, *state, source, chunk.data(), size);
        ASSERT_GT(chunkSize, 0u) << e.input;
        const std::string bytes(reinterpret_cast<const char*>(chunk.data()), chunkSize);
        // A mismatch does not end the test, so one run reports each row whose bytes changed,
        // whereas the ASSERT checks stop at the first failure.
        EXPECT_EQ(suite::sha256Hex(bytes), e.sha256) << "level " << e.level << ", " << e.input;

        // Sized to the input exactly, with no slack, which also lets the comparison below read the
        // same number of bytes from both sides.
        std::vector<uint8_t> restored(size);
        ASSERT_EQ(falvex::fvx_decompress(e.level, *state, chunk.data(), chunkSize, restored.data(), size), size)
            << "level " << e.level << ", " << e.input;
        EXPECT_TRUE(std::equal(restored.begin(), restored.end(), source)) << "level " << e.level << ", " << e.input;
    }
}
