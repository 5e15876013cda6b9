/*
 * Checks the archive format from both ends. The round-trip tests turn block plans into an archive
 * with writeArchive, decode it with readArchive and compare data, names, comments and digests. The
 * layout tests compare written bytes with sequences spelled out by hand, or feed such sequences to
 * the reader. The rest drive Decompressor and PostProcessor directly to check block search,
 * skipping, buffering and error messages. A fixed probability must be the same for writing and
 * reading, because the decoder has to repeat the encoder's interval steps.
 */
#include <gtest/gtest.h>

#include <functional>

#include "format/libtesk.h"
#include "tests/format/archive_fixtures.h"
#include "tests/format/teskl_programs.h"
#include "tests/support/run_program.h"

namespace {

using namespace formattest;

// Turns a thrown libtesk::Error into its message so that a test can compare it as text. Exceptions
// of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const libtesk::Error& e) {
        return e.what();
    }
    // Reached only when the action returns normally, so a missing error shows up as a mismatch in
    // the comparison.
    return "(no error)";
}

const std::string kTag = bytes({0x37, 0x6B, 0x53, 0x74, 0xA0, 0x31, 0x83, 0xD3, 0x8C, 0xB2, 0x28, 0xB0, 0xD3});

// The inputs every coding mode must restore byte for byte.
std::vector<std::string> roundTripInputs()
{
    // 3000 repeats of 9 characters give 27000 bytes.
    std::string repetitive;
    for (int i = 0; i < 3000; ++i)
        repetitive += "abcabcabd";
    // The sizes matter as much as the contents: 70000 bytes exceed one stored chunk of 65536, so
    // stored mode has to split that input. The 0xFF inputs would be mistaken for the end value -1
    // if a byte were sign-extended on its way through.
    return {
        "",
        "x",
        std::string(1, '\xFF'),
        std::string(300, '\xFF'),
        suite::pseudoRandomBytes(20000, 1),
        repetitive,
        suite::pseudoText(70000, 2),
    };
}

// The header decides whether data is stored or modeled, and fixedP is handed to both the writer
// and the reader.
struct Mode {
    const char* name;
    std::string header;
    int fixedP;
};

std::vector<Mode> codingModes()
{
    // 0 and 32767 push the coder to its most lopsided splits, 16384 sits in the middle. The
    // predictor itself is not used by these modeled entries; BuiltInLevelsWithThePredictor covers
    // it.
    return {
        {"stored", storedHeader(), -1},
        {"fixed half", levelHeader(1), 16384},
        {"fixed low", levelHeader(1), 0},
        {"fixed high", levelHeader(1), 32767},
    };
}

TEST(ArchiveRoundTrip, EveryInputInEveryModeUnderTheInjectedProbability)
{
    for (const Mode& mode : codingModes()) {
        for (const std::string& input : roundTripInputs()) {
            BlockPlan block{mode.header, {{"name", "comment", input}}, "", true};
            const std::string archive = writeArchive({block}, mode.fixedP);
            const auto segments = readArchive(archive, mode.fixedP);
            // An ASSERT, because the lines below index segments[0].
            ASSERT_EQ(segments.size(), 1u) << mode.name;
            // Comparing inside EXPECT_TRUE keeps a failure from printing up to 70000 bytes; the
            // mode and size identify the input instead.
            EXPECT_TRUE(segments[0].data == input) << mode.name << ", " << input.size() << " bytes";
            EXPECT_TRUE(segments[0].digestMatches) << mode.name;
            EXPECT_EQ(segments[0].name, "name");
            EXPECT_EQ(segments[0].comment, "comment");
        }
    }
}

TEST(ArchiveRoundTrip, SeveralBlocksAndSegments)
{
    for (const Mode& mode : codingModes()) {
        // The second block has no tag and must be found directly behind the first. The third is
        // stored even when the others are modeled, so the reader has to switch modes between
        // blocks. The plans hold 3 + 1 + 1 = 5 segments.
        std::vector<BlockPlan> blocks = {
            {mode.header, {{"a.txt", "12", "first piece"}, {"", "", ""}, {"b.bin", "", suite::pseudoRandomBytes(5000, 9)}}, "", true},
            {mode.header, {{"c", "3", std::string(70000, 'z'), false}}, "", false},
            {storedHeader(), {{"d", "", "stored between"}}, "", true},
        };
        const std::string archive = writeArchive(blocks, mode.fixedP);
        const auto segments = readArchive(archive, mode.fixedP);
        ASSERT_EQ(segments.size(), 5u) << mode.name;
        size_t k = 0;
        for (const BlockPlan& b : blocks)
            for (const SegmentPlan& s : b.segments) {
                EXPECT_EQ(segments[k].name, s.name);
                EXPECT_EQ(segments[k].comment, s.comment);
                EXPECT_TRUE(segments[k].data == s.data) << mode.name << " segment " << k;
                EXPECT_EQ(segments[k].hasDigest, s.withDigest);
                // readArchive reports digestMatches as false when no digest was stored, so
                // withDigest is the expected value here too.
                EXPECT_EQ(segments[k].digestMatches, s.withDigest);
                ++k;
            }
    }
}

TEST(ArchiveRoundTrip, BuiltInLevelsWithThePredictor)
{
    const std::string text = suite::pseudoText(12000, 5);
    for (int level = 1; level <= 3; ++level) {
        StringReader in(text);
        StringWriter out;
        libtesk::compressStream(in, out, level);
        // A round trip alone would also pass if the data merely grew, so the packed size is
        // checked as well.
        EXPECT_LT(out.data.size(), text.size()) << level;
        StringReader packed(out.data);
        StringWriter restored;
        libtesk::decompressStream(packed, restored);
        EXPECT_TRUE(restored.data == text) << level;
    }
}

TEST(ArchiveRoundTrip, PredictorSegmentsContinueTheModelAcrossABlock)
{
    // The empty segment in the middle checks that coding nothing leaves both sides in step: if
    // their models differed afterwards, the third segment would decode wrongly.
    BlockPlan block{levelHeader(2),
                    {{"one", "", suite::pseudoText(6000, 3)}, {"two", "", ""}, {"three", "", suite::pseudoText(6000, 4)}},
                    "", true};
    const auto segments = readArchive(writeArchive({block, block}));
    ASSERT_EQ(segments.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // The same block is written twice, so i % 3 maps results 3 to 5 back onto plans 0 to 2.
        EXPECT_TRUE(segments[i].data == block.segments[i % 3].data) << i;
        EXPECT_TRUE(segments[i].digestMatches);
    }
}

// pcomp that adds 1 to every byte and ignores the end: a> 255, jt +2, a++,
// out, halt.
const std::string kIncrementPcomp = bytes({239, 255, 39, 2, 1, 57, 56, 0});

// The inverse of kIncrementPcomp, applied before coding. It wraps: a 0 byte is coded as 255, which
// the program must bring back to 0.
std::string decrementAll(const std::string& s)
{
    std::string t = s;
    for (char& c : t)
        c = static_cast<char>(c - 1);
    return t;
}

// The stored digest is taken from the data before decrementAll, so it matches only if the reader
// hashes the output of the program and not the decoded bytes. The program is sent with the first
// segment alone, so the second one checks that it stays in effect for the rest of the block.
TEST(ArchiveRoundTrip, PcompProgramRestoresTheOutputWithItsChecksum)
{
    for (const Mode& mode : codingModes()) {
        const std::string data = suite::pseudoRandomBytes(40000, 8);
        BlockPlan block{mode.header, {{"p", "", data}, {"q", "", "second"}}, kIncrementPcomp, true};
        const auto segments = readArchive(writeArchive({block}, mode.fixedP, decrementAll), mode.fixedP);
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_TRUE(segments[0].data == data) << mode.name;
        EXPECT_TRUE(segments[0].digestMatches);
        EXPECT_EQ(segments[1].data, "second");
        EXPECT_TRUE(segments[1].digestMatches);
    }
}

TEST(ArchiveLayout, EmptyInputAtLevelOne)
{
    StringReader in("");
    StringWriter out;
    libtesk::compressStream(in, out, 1);
    // No locator tag comes first. After the header, 1 opens the segment, two zeros end the empty
    // name and comment, and one more zero follows.
    const std::string prefix = "kVn" + bytes({1, 1}) + levelHeader(1) + bytes({1, 0, 0, 0});
    // Strictly greater, since even empty input leaves coded bytes between the prefix and the six
    // closing bytes.
    ASSERT_GT(out.data.size(), prefix.size() + 6);
    EXPECT_EQ(out.data.substr(0, prefix.size()), prefix);
    // 254 marks a segment without a digest, where 253 would be followed by 20 digest bytes; 255
    // closes the block.
    EXPECT_EQ(out.data.substr(out.data.size() - 6), bytes({0, 0, 0, 0, 254, 255}));
}

TEST(ArchiveLayout, SegmentsThatAreNotFirstInTheirBlock)
{
    // Stored: an empty segment is the four zero bytes alone; 65536 bytes are
    // one chunk.
    BlockPlan stored{storedHeader(), {{"", "", "a"}, {"", "", ""}, {"", "", std::string(65536, 'q'), false}}, "", false};
    // The leading "a" segment takes the post-processing header, which would otherwise add a byte
    // to the segments being checked.
    const std::string s = writeArchive({stored});
    const std::string emptySegment = bytes({1, 0, 0, 0, 0, 0, 0, 0, 253}) + sha1Of("");
    EXPECT_NE(s.find(emptySegment), std::string::npos);
    // A chunk length is four bytes, highest first: 65536 is 0, 1, 0, 0.
    const std::string big = bytes({1, 0, 0, 0, 0, 1, 0, 0}) + std::string(65536, 'q') + bytes({0, 0, 0, 0, 254, 255});
    EXPECT_EQ(s.substr(s.size() - big.size()), big);
    // A second stored chunk comes only when a byte arrives after a full one.
    BlockPlan over{storedHeader(), {{"", "", "a"}, {"", "", std::string(65537, 'r'), false}}, "", false};
    const std::string o = writeArchive({over});
    const std::string tail = bytes({0, 1, 0, 0}) + std::string(65536, 'r') + bytes({0, 0, 0, 1, 'r', 0, 0, 0, 0, 254, 255});
    EXPECT_EQ(o.substr(o.size() - tail.size()), tail);

    // Modeled: the four bytes of the end, then four zero bytes, then the marker.
    BlockPlan modeled{levelHeader(1), {{"", "", "abc"}, {"", "", "", false}}, "", false};
    const std::string m = writeArchive({modeled}, 16384);
    // The last segment is empty and unnamed, so it fills the final 14 bytes: 4 to open it, 4 from
    // the coder, 4 zeros, 254 and 255. The coder's own four are left unchecked.
    const std::string end = m.substr(m.size() - 1 - 1 - 4 - 4 - 4);
    EXPECT_EQ(end.substr(0, 4), bytes({1, 0, 0, 0}));
    EXPECT_EQ(end.substr(8), bytes({0, 0, 0, 0, 254, 255}));
}

TEST(ArchiveLayout, CodedDataNeverHoldFourZeroBytesInARow)
{
    // Skipping a segment relies on it: its four trailing zero bytes are the
    // first such run.
    const std::string inputs[] = {std::string(5000, '\0'), std::string(5000, '\xFF'), suite::pseudoRandomBytes(5000, 2)};
    // Both ends of the probability range and their neighbours, paired with all-zero and all-one
    // inputs, give the longest runs of likely and unlikely bits.
    for (int p : {0, 1, 16384, 32766, 32767}) {
        for (const std::string& input : inputs) {
            BlockPlan block{levelHeader(1), {{"", "", input, false}}, "", false};
            const std::string archive = writeArchive({block}, p);
            // Magic, level, type, header, segment start; then the data, the four
            // zero bytes, 254 and 255.
            const size_t begin = 3 + 2 + levelHeader(1).size() + 4;
            const std::string data = archive.substr(begin, archive.size() - begin - 6);
            EXPECT_EQ(data.find(std::string(4, '\0')), std::string::npos) << "p " << p;
            EXPECT_EQ(archive.substr(archive.size() - 6), bytes({0, 0, 0, 0, 254, 255}));
        }
    }
}

TEST(ArchiveLayout, StoredChunkLongerThanTheBufferIsReadInRefills)
{
    // Another writer may store a segment as one chunk of any length.
    const std::string data = suite::pseudoRandomBytes(100000, 3);
    // The extra 1 is the zero byte placed ahead of the data, which selects pass-through and counts
    // as part of the chunk. 100001 is written as 0, 1, 134, 161.
    const uint32_t count = static_cast<uint32_t>(data.size() + 1);
    const std::string archive = kTag + "kVn" + bytes({2, 1}) + storedHeader() + bytes({1, 'n', 0, 0, 0}) +
                                bytes({0, static_cast<int>(count >> 16), static_cast<int>((count >> 8) & 255),
                                       static_cast<int>(count & 255), 0}) +
                                data + bytes({0, 0, 0, 0, 254, 255});
    const auto segments = readArchive(archive);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_TRUE(segments[0].data == data);
    EXPECT_EQ(segments[0].name, "n");
}

TEST(ArchiveLayout, LevelByteFollowsTheHeader)
{
    // A header without components is written as level 2, because level 1 demands at least one, as
    // BadLevelTypeAndHeader shows.
    for (const auto& [header, level] : std::vector<std::pair<std::string, int>>{
             {storedHeader(), 2}, {levelHeader(1), 1}, {levelHeader(3), 1}}) {
        StringWriter out;
        libtesk::Compressor c;
        c.setOutput(&out);
        c.beginBlock(header.data());
        EXPECT_EQ(out.data, "kVn" + bytes({level, 1}) + header);
        EXPECT_EQ(c.getState(), libtesk::Compressor::BLOCK_OPEN);
    }
}

TEST(ArchiveLayout, CompressBytesCountsAndReportsTheEnd)
{
    StringWriter out;
    StringReader in("0123456789");
    libtesk::Compressor c;
    c.setOutput(&out);
    c.setInput(&in);
    c.beginBlock(storedHeader().data());
    c.beginSegment();
    c.writePostHeader();
    EXPECT_TRUE(c.compressBytes(0));
    EXPECT_EQ(in.position, 0u);
    // Exactly ten bytes are taken, but the end has not been seen yet, so the result is still true.
    // Only the next call, which finds nothing to read, returns false.
    EXPECT_TRUE(c.compressBytes(10));
    EXPECT_FALSE(c.compressBytes(10));
    EXPECT_EQ(in.position, 10u);
}

TEST(ArchiveLayout, BuiltInLevelBounds)
{
    StringWriter out;
    libtesk::Compressor c;
    c.setOutput(&out);
    // A literal 0 is an exact match for the int overload, so it is not taken as a null header
    // pointer.
    EXPECT_EQ(errorOf([&] { c.beginBlock(0); }), "compression level must be at least 1");
    EXPECT_EQ(errorOf([&] { c.beginBlock(4); }), "compression level too high");
    EXPECT_EQ(errorOf([&] { c.beginBlock(3); }), "(no error)");
    // Only the successful call has left output: the two rejected levels wrote nothing.
    EXPECT_EQ(out.data, "kVn" + bytes({1, 1}) + levelHeader(3));
    // The table the levels come from: headers of 28, 71 and 198 bytes.
    EXPECT_EQ(libtesk::builtInLevelHeaderSize(1), 28);
    EXPECT_EQ(libtesk::builtInLevelHeaderSize(2), 71);
    EXPECT_EQ(libtesk::builtInLevelHeaderSize(3), 198);
    for (int level : {0, 4, -1})
        EXPECT_EQ(libtesk::builtInLevelHeader(level), nullptr) << level;
}

TEST(SeekBlock, FindsTaggedBlocksAndOneWhoseMagicStartsTheSearch)
{
    const std::string body = bytes({1, 1}) + levelHeader(1);
    const struct {
        std::string input;
        bool found;
    } cases[] = {
        {kTag + "kVn" + body, true},
        {"garbage before it" + kTag + "kVn" + body, true},
        // The hashes start as if the tag had just been read.
        {"kVn" + body, true},
        {"x" + std::string("kVn") + body, false},
        {kTag + "kVx" + body, false},
        {"", false},
    };
    for (const auto& c : cases) {
        StringReader in(c.input);
        libtesk::Decompressor d;
        d.setInput(&in);
        double memory = 0;
        EXPECT_EQ(d.seekBlock(&memory), c.found) << c.input.size();
        // The memory figure is compared only for a block that was found.
        if (c.found) {
            EXPECT_EQ(memory, 37752151.0);
        }
    }
}

TEST(SeekBlock, BadLevelTypeAndHeader)
{
    // Each case follows a valid tag and magic, so the block is recognised and the fault must be
    // thrown. A search that meets no block returns false instead.
    const struct {
        std::string afterMagic;
        const char* message;
    } cases[] = {
        {bytes({3, 1}) + levelHeader(1), "unsupported TESK level"},
        {bytes({1, 2}) + levelHeader(1), "unsupported TESKL type"},
        {bytes({1, 1}) + storedHeader(), "TESK level 1 requires at least 1 component"},
        {bytes({2, 1, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}), "Invalid component type"},
        {bytes({2, 1}), "unexpected end of file"},
    };
    for (const auto& c : cases) {
        StringReader in(kTag + "kVn" + c.afterMagic);
        libtesk::Decompressor d;
        d.setInput(&in);
        EXPECT_EQ(errorOf([&] { d.seekBlock(); }), c.message);
    }
}

// decompressBytes is never called, so readSegmentTrailer has to pass over the data by itself. In
// stored mode the 150000 bytes span several chunks; in the modeled modes the four zero bytes mark
// where to stop.
TEST(Decompressor, SkippedSegmentsLeaveTheirMarkersReadable)
{
    for (const Mode& mode : codingModes()) {
        BlockPlan block{mode.header,
                        {{"a", "", suite::pseudoRandomBytes(150000, 4)}, {"b", "", "tail"}, {"c", "", "", false}},
                        "", true};
        const std::string archive = writeArchive({block, block}, mode.fixedP);
        StringReader in(archive);
        libtesk::Decompressor d;
        d.setInput(&in);
        d.setFixedProbability(mode.fixedP);
        int blocks = 0;
        while (d.seekBlock()) {
            ++blocks;
            std::vector<std::string> names;
            std::vector<int> marks;
            StringWriter name;
            while (d.readSegmentName(&name)) {
                d.readSegmentComment();
                // One mark byte, then room for a 20-byte digest that is read only when the mark is
                // 1.
                char trailer[21];
                d.readSegmentTrailer(trailer);
                names.push_back(name.data);
                // StringWriter appends, so without this the second name would come out as "ab".
                name.data.clear();
                marks.push_back(trailer[0]);
                if (trailer[0] == 1) {
                    EXPECT_EQ(std::string(trailer + 1, 20), sha1Of(block.segments[names.size() - 1].data));
                }
            }
            EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << mode.name;
            EXPECT_EQ(marks, (std::vector<int>{1, 1, 0}));
        }
        EXPECT_EQ(blocks, 2) << mode.name;
    }
}

// Records the size of each write instead of its contents, which makes the buffering visible.
class WriteCounter : public libtesk::Writer {
public:
    void put(int) override { sizes.push_back(1); }
    void write(const char*, int n) override
    {
        if (n > 0)
            sizes.push_back(n);
    }
    std::vector<int> sizes;
};

TEST(PostProcessor, PassThroughWritesFullBuffersAndTheRest)
{
    libtesk::PostProcessor p;
    WriteCounter w;
    p.setOutput(&w);
    p.reset(0, 0);
    EXPECT_EQ(p.getState(), libtesk::PostProcessor::EXPECT_TYPE);
    // The first byte selects the type and is not output: 0 means pass-through.
    EXPECT_EQ(p.writeByte(0), libtesk::PostProcessor::PASSING);
    for (int i = 0; i < 40000; ++i)
        p.writeByte(i & 255);
    // -1 flushes what is left: 40000 - 2 * 16384 = 7232.
    p.writeByte(-1);
    EXPECT_EQ(w.sizes, (std::vector<int>{16384, 16384, 7232}));
}

TEST(PostProcessor, ProgramHeaderIsBuiltFromTheReceivedBytes)
{
    libtesk::PostProcessor p;
    p.reset(3, 4);
    // 1 announces a program and 3, 0 is its length, low byte first. The code bytes are 1, 56 and
    // the 0 sent below, and the state changes only when that third one arrives.
    for (int c : {1, 3, 0, 1, 56})
        p.writeByte(c);
    EXPECT_EQ(p.writeByte(0), libtesk::PostProcessor::RUNNING_PROGRAM);
    const libtesk::TesklMachine& m = p.machine;
    // Six header bytes plus the 3 of code; the two length bytes are not counted.
    EXPECT_EQ(m.header[0] + 256 * m.header[1], 9);
    EXPECT_EQ(m.header[4], 3);
    EXPECT_EQ(m.header[5], 4);
    EXPECT_EQ(m.codeBegin, 136);
    EXPECT_EQ(m.codeEnd, 139);
    // The arguments of reset are exponents: 2^3 = 8 and 2^4 = 16.
    EXPECT_EQ(m.H.size(), 8u);
    EXPECT_EQ(m.M.size(), 16u);
}

TEST(PostProcessor, MalformedHeaders)
{
    // The end may come before the type, inside the length or inside the code. A length of 0 is
    // refused, and so is code whose last byte is not 0, as in 2, 0, 56, 56.
    const struct {
        std::vector<int> bytes;
        const char* message;
    } cases[] = {
        {{-1}, "Unexpected EOS"},
        {{2}, "unknown post processing type"},
        {{1, -1}, "Unexpected EOS"},
        {{1, 5, -1}, "Unexpected EOS"},
        {{1, 2, 0, 56, -1}, "Unexpected EOS"},
        {{1, 0, 0}, "bad pcomp header"},
        {{1, 2, 0, 56, 56}, "bad pcomp header"},
    };
    for (const auto& c : cases) {
        libtesk::PostProcessor p;
        p.reset(0, 0);
        EXPECT_EQ(errorOf([&] {
                      for (int b : c.bytes)
                          p.writeByte(b);
                  }),
                  c.message);
    }
}

} // namespace
