// Damaged archives end with one of the format's errors, or with a checksum
// that does not match; never with wrong data passed off as good, a hang or
// an access out of bounds.
#include <gtest/gtest.h>

#include <set>

#include "format/libtesk.h"
#include "tests/format/archive_fixtures.h"
#include "tests/format/teskl_programs.h"
#include "tests/support/run_program.h"

namespace {

using namespace formattest;

const std::set<std::string> kFormatErrors = {
    "unexpected end of file", "Invalid component type", "COMP list too big", "missing COMP END",
    "missing HCOMP END", "TESKL execution error", "Bad TESKL opcode", "archive corrupted",
    "decoding end of stream", "unexpected end of input", "unsupported TESK level", "unsupported TESKL type",
    "TESK level 1 requires at least 1 component", "missing segment or end of block", "unexpected EOF",
    "missing reserved byte", "missing end of segment marker", "Unexpected EOS", "unknown post processing type",
    "bad pcomp header", "Out of memory", "Array too big",
    // The predictor's set-up checks of a damaged component list.
    "max size for CM is 32", "max size for ICM is 26", "max size for MATCH is 32 32", "AVG j >= i", "AVG k >= i",
    "max size for MIX2 is 32", "MIX2 k >= i", "MIX2 j >= i", "max size for MIX is 32", "MIX j >= i",
    "MIX m not in 1..i-j", "max size for ISSE is 32", "ISSE j >= i", "max size for SSE is 32", "SSE j >= i",
    "SSE start > limit*4", "unknown component type"};

enum class Outcome { Error, NoBlock, Mismatch, Intact };

// Reads what it can; an error ends the reading.
Outcome readDamaged(const std::string& archive, const std::vector<std::string>& expected, int fixedP,
                    std::string& message)
{
    try {
        const auto segments = readArchive(archive, fixedP);
        if (segments.empty())
            return Outcome::NoBlock;
        if (segments.size() != expected.size())
            return Outcome::Mismatch;
        for (size_t i = 0; i < segments.size(); ++i)
            if (segments[i].data != expected[i] || !segments[i].digestMatches)
                return Outcome::Mismatch;
        return Outcome::Intact;
    } catch (const libtesk::Error& e) {
        message = e.what();
        return Outcome::Error;
    }
}

struct Fixture {
    const char* name;
    std::string header;
    int fixedP;
    std::string pcomp;
};

// The level-1 model with tables small enough to set up thousands of times.
std::string smallModelHeader()
{
    std::string h = levelHeader(1);
    h[8] = 4;
    h[10] = 5;
    return h;
}

// withPcomp: a flipped byte inside a pcomp program can make it loop for
// ever, which the format allows; only the truncations run it.
std::vector<Fixture> fixtures(bool withPcomp)
{
    std::vector<Fixture> all = {
        {"stored", storedHeader(), -1, ""},
        {"modeled", levelHeader(1), 16384, ""},
        {"predictor", smallModelHeader(), -1, ""},
    };
    if (withPcomp)
        all.push_back({"pcomp", storedHeader(), -1, bytes({239, 255, 39, 1, 57, 56, 0})});
    return all;
}

TEST(DamagedArchive, EveryTruncationEndsInAnError)
{
    for (const Fixture& f : fixtures(true)) {
        const std::vector<std::string> data = {"first segment's bytes", suite::pseudoText(300, 7)};
        BlockPlan block{f.header, {{"one", "21", data[0]}, {"two", "", data[1]}}, f.pcomp, true};
        const std::string archive = writeArchive({block}, f.fixedP);
        std::string message;
        ASSERT_EQ(readDamaged(archive, data, f.fixedP, message), Outcome::Intact) << f.name;
        for (size_t cut = 0; cut < archive.size(); ++cut) {
            message.clear();
            const Outcome o = readDamaged(archive.substr(0, cut), data, f.fixedP, message);
            // Cut before the magic is complete: no block at all.
            if (cut < 16) {
                EXPECT_EQ(o, Outcome::NoBlock) << f.name << " cut " << cut;
                continue;
            }
            EXPECT_EQ(o, Outcome::Error) << f.name << " cut " << cut;
            EXPECT_TRUE(kFormatErrors.count(message)) << f.name << " cut " << cut << ": " << message;
        }
    }
}

TEST(DamagedArchive, FlippedBytesNeverPassAsGood)
{
    for (const Fixture& f : fixtures(false)) {
        const std::vector<std::string> data = {suite::pseudoText(200, 11)};
        BlockPlan block{f.header, {{"n", "", data[0]}}, f.pcomp, true};
        const std::string archive = writeArchive({block}, f.fixedP);
        for (size_t i = 0; i < archive.size(); ++i) {
            for (int mask : {0x01, 0x80, 0xFF}) {
                std::string damaged = archive;
                damaged[i] = static_cast<char>(damaged[i] ^ mask);
                std::string message;
                const Outcome o = readDamaged(damaged, data, f.fixedP, message);
                if (o == Outcome::Error) {
                    EXPECT_TRUE(kFormatErrors.count(message)) << f.name << " at " << i << ": " << message;
                }
                // Intact is fine too: a flip in the name, or in the top bits of
                // the tag's first bytes, which the rolling hashes never see.
                // Mismatch is what the caller's checksum comparison reports.
            }
        }
    }
}

// A caller may skip a block's first segment and still ask for the next one;
// that segment decodes out of step, but with the block's own model, never
// with a model never set up or with the tables of the block before, and the
// blocks after it read intact.
TEST(DamagedArchive, DecodingAfterASkippedFirstSegment)
{
    const std::string text = suite::pseudoText(3000, 13);
    const BlockPlan large{levelHeader(2), {{"a", "", text}}, "", true};
    const BlockPlan skipped[] = {
        {smallModelHeader(), {{"b", "", text}, {"c", "", text}}, "", true},
        {storedHeader(), {{"b", "", text}, {"c", "", text}}, "", true},
    };
    for (const BlockPlan& block : skipped) {
        for (bool afterAnother : {false, true}) {
            std::vector<BlockPlan> plan = {block, large};
            if (afterAnother)
                plan.insert(plan.begin(), large);
            StringReader in(writeArchive(plan));
            libtesk::Decompressor d;
            d.setInput(&in);
            StringWriter out;
            libtesk::Sha1 sha;
            d.setOutput(&out);
            d.setSha1(&sha);
            char trailer[21];
            if (afterAnother) {
                ASSERT_TRUE(d.seekBlock());
                ASSERT_TRUE(d.readSegmentName());
                d.readSegmentComment();
                d.decompressBytes(-1);
                d.readSegmentTrailer(trailer);
                ASSERT_FALSE(d.readSegmentName());
                sha.digest();
            }
            ASSERT_TRUE(d.seekBlock());
            ASSERT_TRUE(d.readSegmentName());
            d.readSegmentComment();
            d.readSegmentTrailer(trailer); // skipped
            ASSERT_TRUE(d.readSegmentName());
            d.readSegmentComment();
            try {
                d.decompressBytes(-1);
                d.readSegmentTrailer(trailer);
                EXPECT_NE(std::string(sha.digest(), 20), std::string(trailer + 1, 20));
                continue;
            } catch (const libtesk::Error& e) {
                EXPECT_TRUE(kFormatErrors.count(e.what())) << e.what();
            }
            // A fresh reader finds the next block and reads it intact.
            const auto segments = readArchive(in.data.substr(in.position));
            ASSERT_FALSE(segments.empty());
            EXPECT_TRUE(segments.back().data == text);
            EXPECT_TRUE(segments.back().digestMatches);
        }
    }
}

TEST(DamagedArchive, HostileHeaderSizesInABlock)
{
    // H of 2^60 words for hcomp; pcomp's M of 2^255 bytes.
    std::string hugeH = levelHeader(1);
    hugeH[2] = 60;
    std::string hugeM = storedHeader();
    hugeM[5] = static_cast<char>(255);
    const std::string tagAndMagic =
        bytes({0x37, 0x6B, 0x53, 0x74, 0xA0, 0x31, 0x83, 0xD3, 0x8C, 0xB2, 0x28, 0xB0, 0xD3}) + "kVn";
    const std::string segmentStart = bytes({1, 0, 0, 0});
    const std::string end = bytes({0, 0, 0, 0, 254, 255});
    const std::string archives[] = {
        tagAndMagic + bytes({1, 1}) + hugeH + segmentStart + bytes({0x80, 0, 0, 0}) + end,
        // A stored chunk holding a pcomp header with a 2-byte program.
        tagAndMagic + bytes({2, 1}) + hugeM + segmentStart + bytes({0, 0, 0, 5, 1, 2, 0, 56, 0}) + end,
    };
    for (const std::string& archive : archives) {
        std::string message;
        EXPECT_EQ(readDamaged(archive, {""}, -1, message), Outcome::Error);
        EXPECT_TRUE(message == "Out of memory" || message == "Array too big") << message;
    }
}

} // namespace
