/*
 * Pins the exact bytes that write_literal_run and write_match produce, so a changed token form
 * shows up without a decoder in between. Both writers advance the caller's output pointer, and the
 * tests take the size of the result from how far it moved.
 */
#include "lz77/pendro/token_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pendro;

namespace {

std::vector<uint8_t> match_bytes(uint32_t length, uint32_t distance)
{
    // Ample room: the longest result here is 12 bytes, for length 200 at distance 5000. The resize
    // below cuts the buffer to what was written.
    std::vector<uint8_t> out(64);
    uint8_t* p = out.data();
    write_match(length, distance, p);
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

} // namespace

TEST(PendroTokens, LiteralRunsAreCutInto64ByteGroups)
{
    std::string text(80, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    std::vector<uint8_t> out(100);
    uint8_t* p = out.data();
    // The run covers positions 5 to 74: 64 bytes behind control byte 63, then 6 behind control
    // byte 5, so 65 + 7 = 72 bytes.
    uint32_t pending = 70;
    // The 70 literals end before position 75.
    write_literal_run(reinterpret_cast<const uint8_t*>(text.data()), 75, pending, p);
    EXPECT_EQ(pending, 0u);
    ASSERT_EQ(p - out.data(), 72);
    EXPECT_EQ(out[0], 63);
    EXPECT_EQ(std::string(out.begin() + 1, out.begin() + 65), text.substr(5, 64));
    EXPECT_EQ(out[65], 5);
    EXPECT_EQ(std::string(out.begin() + 66, out.begin() + 72), text.substr(69, 6));

    pending = 0;
    p = out.data();
    write_literal_run(reinterpret_cast<const uint8_t*>(text.data()), 10, pending, p);
    EXPECT_EQ(p, out.data());
}

TEST(PendroTokens, MatchTokenFormsAtTheirBoundaries)
{
    struct Case {
        uint32_t length;
        uint32_t distance;
        std::vector<uint8_t> bytes;
    };
    // The near form's first byte is 64 + (length - 5) * 8 + the high bits of distance - 1: 12 at
    // 2048 gives 64 + 56 + 7 = 127.
    const Case cases[] = {
        {5, 1, {64, 0}},
        {12, 2048, {127, 0xFF}},              // distance - 1 = 2047: near
        {12, 2049, {139, 0x08, 0x00}},        // one more: 16-bit form
        {13, 100, {140, 0x00, 99}},           // too long for the near form
        {4, 100, {131, 0x00, 99}},            // too short for it
        {64, 65536, {191, 0xFF, 0xFF}},
        {64, 65537, {255, 0x01, 0x00, 0x00}},
        {1, 16777216, {192, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_bytes(c.length, c.distance), c.bytes) << c.length << " at " << c.distance;
}

TEST(PendroTokens, LongMatchSplitsInto64ByteTokensOfOneDistance)
{
    // 200 = 3 * 64 + 8, and the last 8 bytes pick their own form: near at distance 100, 16-bit at
    // 5000.
    EXPECT_EQ(match_bytes(200, 100),
              (std::vector<uint8_t>{191, 0, 99, 191, 0, 99, 191, 0, 99, 64 + 3 * 8, 99}));
    EXPECT_EQ(match_bytes(200, 5000),
              (std::vector<uint8_t>{191, 0x13, 0x87, 191, 0x13, 0x87, 191, 0x13, 0x87, 135, 0x13, 0x87}));
    EXPECT_EQ(match_bytes(65, 70000),
              (std::vector<uint8_t>{255, 0x01, 0x11, 0x6F, 192, 0x01, 0x11, 0x6F}));
}
