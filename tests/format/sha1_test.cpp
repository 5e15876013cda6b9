#include <gtest/gtest.h>

#include <string>

#include "format/sha1.h"

namespace {

// Compares SHA-1 digests, turned into hexadecimal text, with known values. Data goes in byte by
// byte through put, and digest ends the stream and resets the object for the next one.
std::string hex(const char* digest)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 20; ++i) {
        // A char may be negative, and shifting it right then brings in sign bits; the mask keeps
        // just the four wanted.
        s += digits[(digest[i] >> 4) & 15];
        s += digits[digest[i] & 15];
    }
    return s;
}

std::string sha1Of(const std::string& data)
{
    libtesk::Sha1 h;
    for (char c : data)
        h.put(c);
    return hex(h.digest());
}

std::string counted(size_t n)
{
    std::string s;
    // The step 7 is odd, so all 256 byte values occur before the sequence repeats, including those
    // that are negative as char.
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(i * 7 + 1);
    return s;
}

TEST(Sha1, StandardVectorsAndPaddingAtBlockBoundaries)
{
    const struct {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {counted(55), "04bb34aef4880b625e6b1564a014abd25fc02bfe"},
        {counted(56), "83b9fcb6d3e3b20f376ab989a1b6353bcc6c0f44"},
        {counted(63), "ab15090e8dbe512f3733350f9623ab11f9b5165b"},
        {counted(64), "54305ee7e4c7bc5a96afc6d1994fc52d9bcb665f"},
        {counted(65), "5985422a25357371ebd2a7f6ecd7eebed43db42c"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // Padding needs one marker byte and eight length bytes: 55 bytes just fill a block of 64,
    // while 56 need a second one.
    for (const auto& c : cases)
        EXPECT_EQ(sha1Of(c.data), c.digest) << c.data.size() << " bytes";
}

TEST(Sha1, DigestResetsForTheNextStream)
{
    libtesk::Sha1 h;
    EXPECT_EQ(hex(h.digest()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(h.digest()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    for (char c : std::string("abc"))
        h.put(c);
    // Has to be read before digest, which sets the count back to zero.
    EXPECT_EQ(h.byteCount(), 3.0);
    EXPECT_EQ(hex(h.digest()), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(h.byteCount(), 0.0);
}

} // namespace
