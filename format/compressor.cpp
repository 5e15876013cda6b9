/*
 * Turns calls made in format order into an archive: framing bytes go straight to the encoder's
 * output, while the post-processing header and the data pass through the encoder on their way
 * there. beginBlock loads the header into the machine and writePostHeader then resets the encoder,
 * so writePostHeader must run once per block, before the first data. Later segments go from
 * beginSegment directly to compressBytes and carry on with the encoder as it stands.
 */
#include "format/compressor.h"

#include <cstring>

namespace libtesk {

const uint8_t locatorTag[13] = {0x37, 0x6B, 0x53, 0x74, 0xA0, 0x31, 0x83, 0xD3, 0x8C, 0xB2, 0x28, 0xB0, 0xD3};

Compressor::Compressor() : encoder(machine) {}

void Compressor::writeLocatorTag()
{
    for (uint8_t byte : locatorTag)
        encoder.output->put(byte);
}

void Compressor::beginBlock(const char* header)
{
    const int length = (header[0] & 255) + 256 * (header[1] & 255);
    Writer* out = encoder.output;
    out->put('k');
    out->put('V');
    out->put('n');
    // Level 2 marks a header without components, which the reader refuses at level 1. The
    // component count is at index 6, which lies inside the length + 2 header bytes only from
    // length 5 on.
    out->put(length > 4 && header[6] == 0 ? 2 : 1);
    out->put(1);
    out->write(header, length + 2);
    MemoryReader reader(header);
    machine.readHeader(reader);
    state = BLOCK_OPEN;
}

void Compressor::beginBlock(int level)
{
    if (level < 1)
        reportError("compression level must be at least 1");
    const uint8_t* header = builtInLevelHeader(level);
    if (header == nullptr)
        reportError("compression level too high");
    beginBlock(reinterpret_cast<const char*>(header));
}

void Compressor::beginSegment(const char* name, const char* comment)
{
    Writer* out = encoder.output;
    out->put(1);
    if (name != nullptr)
        out->write(name, static_cast<int>(std::strlen(name)));
    out->put(0);
    if (comment != nullptr)
        out->write(comment, static_cast<int>(std::strlen(comment)));
    out->put(0);
    out->put(0);
    if (state == BLOCK_OPEN)
        state = FIRST_SEGMENT_OPEN;
    else if (state == BETWEEN_SEGMENTS)
        state = SEGMENT_OPEN;
}

void Compressor::writePostHeader(const char* pcomp, int length)
{
    encoder.reset();
    if (pcomp == nullptr) {
        encoder.encodeByte(PASS_THROUGH);
    } else {
        if (length <= 0) {
            // Bytes 44 and 1 give 44 + 256 = 300, and the program starts two bytes later.
            length = (pcomp[0] & 255) + 256 * (pcomp[1] & 255);
            pcomp += 2;
        }
        encoder.encodeByte(PCOMP_PROGRAM);
        encoder.encodeByte(length & 255);
        encoder.encodeByte((length >> 8) & 255);
        for (int i = 0; i < length; ++i)
            encoder.encodeByte(pcomp[i] & 255);
    }
    state = SEGMENT_OPEN;
}

bool Compressor::compressBytes(int n)
{
    while (n != 0) {
        const int c = input->get();
        if (c < 0)
            return false;
        encoder.encodeByte(c);
        if (n > 0)
            --n;
    }
    return true;
}

void Compressor::finishSegment(const char* digest)
{
    encoder.finishData();
    Writer* out = encoder.output;
    // After the coded end these zeros refill the decoder's 32-bit window, which must then be 0; in
    // stored mode they are a chunk count of 0, which ends the data.
    for (int i = 0; i < 4; ++i)
        out->put(0);
    if (digest != nullptr) {
        out->put(253);
        out->write(digest, 20);
    } else {
        out->put(254);
    }
    state = BETWEEN_SEGMENTS;
}

void Compressor::finishBlock()
{
    // 255 stands where another segment would have its 1.
    encoder.output->put(255);
    state = NO_BLOCK;
}

void compressStream(Reader& in, Writer& out, int level)
{
    Compressor compressor;
    compressor.setInput(&in);
    compressor.setOutput(&out);
    compressor.beginBlock(level);
    compressor.beginSegment();
    compressor.writePostHeader();
    compressor.compressBytes(-1);
    compressor.finishSegment();
    compressor.finishBlock();
}

} // namespace libtesk
