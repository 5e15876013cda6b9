// The coder's interval arithmetic, bit by bit, against values worked out by
// hand from the format's rules; encoder and decoder must move alike.
#include <gtest/gtest.h>

#include "format/libtesk.h"
#include "tests/format/byte_streams.h"

namespace {

using namespace formattest;

struct BitCase {
    uint32_t low, high;
    int y;
    uint32_t p16;
    uint32_t lowAfter, highAfter;
    std::string written;
};

const BitCase kCases[] = {
    // P = 65535 for a 1 narrows the interval almost not at all.
    {1, 0xFFFFFFFF, 1, 65535, 1, 0xFFFEFFFF, ""},
    // P = 1 for a 1: high = low + (high - low) / 65536, then one shift.
    {1, 0xFFFFFFFF, 1, 1, 0x100, 0x010000FF, bytes({0x00})},
    {1, 0xFFFFFFFF, 0, 1, 0x10001, 0xFFFFFFFF, ""},
    // A 0 at P = 65535: two shifts, the second of which would make low 0.
    {1, 0xFFFFFFFF, 0, 65535, 1, 0xFFFFFFFF, bytes({0xFF, 0xFF})},
    // The end of a segment's data (a 1 at probability 0) writes the four
    // bytes of low; low never becomes 0.
    {0xAB000000, 0xABCDEF12, 1, 0, 0x01000000, 0xFFFFFFFF, bytes({0xAB, 0x00, 0x00, 0x00})},
    {0x12345678, 0x13345678, 0, 0x8000, 0x12B45679, 0x13345678, ""},
};

TEST(ArithmeticCoder, EncoderAndDecoderNarrowAndShiftAlike)
{
    for (const BitCase& c : kCases) {
        libtesk::TesklMachine machine;
        libtesk::ArithEncoder encoder(machine);
        StringWriter out;
        encoder.setOutput(&out);
        encoder.low = c.low;
        encoder.high = c.high;
        encoder.encodeBit(c.y, c.p16);
        EXPECT_EQ(encoder.low, c.lowAfter) << std::hex << c.low << " " << c.p16;
        EXPECT_EQ(encoder.high, c.highAfter) << std::hex << c.low << " " << c.p16;
        EXPECT_EQ(out.data, c.written) << std::hex << c.low << " " << c.p16;

        // The decoder reads one byte for every byte the encoder wrote.
        libtesk::ArithDecoder decoder(machine);
        StringReader in(c.written);
        decoder.setInput(&in);
        decoder.low = c.low;
        decoder.high = c.high;
        decoder.current = c.y ? c.low : c.high;
        EXPECT_EQ(decoder.decodeBit(c.p16), c.y);
        EXPECT_EQ(decoder.low, c.lowAfter);
        EXPECT_EQ(decoder.high, c.highAfter);
        EXPECT_EQ(in.position, c.written.size());
    }
}

std::string errorOfDecoding(libtesk::ArithDecoder& decoder, uint32_t p16)
{
    try {
        decoder.decodeBit(p16);
    } catch (const libtesk::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ArithmeticCoder, DecoderRejectsAWindowOutsideItsInterval)
{
    libtesk::TesklMachine machine;
    libtesk::ArithDecoder decoder(machine);
    StringReader in("");
    decoder.setInput(&in);
    for (uint32_t current : {0x0FFFFFFFu, 0x30000001u}) {
        decoder.low = 0x10000000;
        decoder.high = 0x30000000;
        decoder.current = current;
        EXPECT_EQ(errorOfDecoding(decoder, 0x8000), "archive corrupted") << std::hex << current;
    }
    // Shifting with nothing left to read.
    decoder.low = 1;
    decoder.high = 0xFFFFFFFF;
    decoder.current = 1;
    EXPECT_EQ(errorOfDecoding(decoder, 1), "unexpected end of file");
}

} // namespace
