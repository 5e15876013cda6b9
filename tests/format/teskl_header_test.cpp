/*
 * Loads block headers into a TesklMachine and checks where the parser places each part, that
 * writing back reproduces the input, and which message a malformed header raises. Input and output
 * go through string-backed streams, so results compare as plain values. The last test checks how
 * the machine batches its output.
 */
#include <gtest/gtest.h>

#include "format/libtesk.h"
#include "tests/format/byte_streams.h"
#include "tests/format/teskl_programs.h"

namespace {

using namespace formattest;
using libtesk::TesklMachine;

// Only libtesk::Error is caught, so an exception of another type escapes and fails the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const libtesk::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(TesklHeader, LevelOneHeaderLoadsAndWritesBack)
{
    TesklMachine m;
    const std::string h = levelHeader(1);
    StringReader r(h);
    EXPECT_EQ(m.readHeader(r), 28);
    EXPECT_EQ(m.componentEnd, 13);
    // In memory the code starts 128 bytes behind the component list, 13 + 128 = 141, and its 15
    // bytes end at 156.
    EXPECT_EQ(m.codeBegin, 141);
    EXPECT_EQ(m.codeEnd, 156);
    EXPECT_EQ(m.header.size(), 26u + 300u);
    StringWriter w;
    EXPECT_TRUE(m.writeHeader(w, false));
    EXPECT_EQ(w.data, h);
    StringWriter p;
    EXPECT_TRUE(m.writeHeader(p, true));
    // With true the component part is left out: a two-byte length, low byte first, 156 - 141 = 15,
    // then the code.
    EXPECT_EQ(p.data, bytes({15, 0}) + h.substr(13));
    EXPECT_EQ(m.memoryNeeded(), 37752151.0);
}

TEST(TesklHeader, EmptyHeader)
{
    TesklMachine m;
    StringWriter none;
    EXPECT_FALSE(m.writeHeader(none, false));
    EXPECT_TRUE(none.data.empty());
    StringReader r(bytes({7, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m.readHeader(r), 9);
    EXPECT_EQ(m.componentEnd, 8);
    EXPECT_EQ(m.codeBegin, 136);
    EXPECT_EQ(m.codeEnd, 137);
    m.clear();
    EXPECT_FALSE(m.writeHeader(none, false));
}

TEST(TesklHeader, MalformedHeadersAreRejected)
{
    std::string longList = bytes({7, 0, 0, 0, 0, 0, 100});
    for (int i = 0; i < 100; ++i)
        longList += bytes({3, 5});
    longList += bytes({0, 0});
    std::string tooMany = bytes({0, 0, 0, 0, 0, 0, 255});
    for (int i = 0; i < 255; ++i)
        tooMany += bytes({7, 1, 0, 1, 1, 1});
    // Byte 6 is the component count and the list starts at byte 7. The length leaves out its own
    // two bytes, so a length of 9 promises 11 bytes and a header that stops after 9 runs out of
    // input.
    const struct {
        std::string header;
        const char* message;
    } cases[] = {
        {"", "unexpected end of file"},
        {bytes({9}), "unexpected end of file"},
        {bytes({9, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}), "Invalid component type"},
        {bytes({9, 0, 0, 0, 0, 0, 1, 10, 0, 0, 0}), "Invalid component type"},
        {bytes({9, 0, 0, 0, 0, 0, 1}), "unexpected end of file"},
        {bytes({9, 0, 0, 0, 0, 0, 1, 1, 5, 7, 0}), "missing COMP END"},
        {bytes({7, 0, 0, 0, 0, 0, 0, 0, 5}), "missing HCOMP END"},
        {bytes({9, 0, 0, 0, 0, 0, 0, 0, 56}), "unexpected end of file"},
        // The list ends past what the length field leaves room for.
        {longList, "COMP list too big"},
        {tooMany, "COMP list too big"},
    };
    for (const auto& c : cases) {
        TesklMachine m;
        StringReader r(c.header);
        EXPECT_EQ(errorOf([&] { m.readHeader(r); }), c.message) << c.header.size() << " bytes";
    }
}

TEST(TesklHeader, HostileMemorySizesFailCleanly)
{
    for (int bits : {40, 63, 64, 200, 255}) {
        TesklMachine m;
        StringReader r(programHeader(std::string(1, 56), bits, 2));
        m.readHeader(r);
        const std::string e = errorOf([&] { m.initForHcomp(); });
        EXPECT_TRUE(e == "Out of memory" || e == "Array too big") << bits << ": " << e;
    }
}

class WriteCounter : public libtesk::Writer {
public:
    // Leaves bytes alone, so output sent one byte at a time would show as a total of 0.
    void put(int) override { ++puts; }
    void write(const char*, int n) override
    {
        ++writes;
        bytes += n;
    }
    int puts = 0, writes = 0, bytes = 0;
};

TEST(TesklMachineOutput, FullBufferFlushesInOneWrite)
{
    TesklMachine m;
    WriteCounter w;
    libtesk::Sha1 sha;
    m.setOutput(&w);
    m.setSha1(&sha);
    for (int i = 0; i < 16384; ++i)
        m.outputByte(i);
    EXPECT_EQ(w.writes, 1);
    EXPECT_EQ(w.bytes, 16384);
    EXPECT_EQ(sha.byteCount(), 16384.0);
    // A negative value asks for a flush; the buffer was just emptied, so the byte total must stay
    // at 16384.
    m.outputByte(-1);
    EXPECT_EQ(w.bytes, 16384);
    EXPECT_EQ(m.outputCount, 0);
}

} // namespace
