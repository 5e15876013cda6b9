/*
 * Reads an archive by a chain of calls, each taking up the input where the last one stopped:
 * seekBlock, then readSegmentName, readSegmentComment, decompressBytes and readSegmentTrailer per
 * segment, until readSegmentName meets the end of the block. Framing and coded data come from the
 * one Reader held by the decoder, and decoded bytes go to the post-processor, which writes the
 * output. Both are reset by the first decompressBytes of a block and not again within it, so its
 * segments depend on the ones before them.
 */
#include "format/decompressor.h"

#include "format/compressor.h"

namespace libtesk {

namespace {

// From these starts the three magic bytes alone reach the targets, so a block at the very
// beginning of the input is found without a locator tag, as compressStream writes it.
constexpr uint32_t kHashStart[4] = {0x3D49B113, 0x29EB7F93, 0x2614BE13, 0x3828EB13};
constexpr uint32_t kHashFactor[4] = {12, 20, 28, 44};

// The value each rolling hash takes after the locator tag and the block
// magic. Each factor is 4 times an odd number, so its 16th power vanishes
// modulo 2^32 and the hash depends only on the last 16 bytes.
constexpr uint32_t hashTarget(int k)
{
    constexpr uint8_t pattern[16] = {0x37, 0x6B, 0x53, 0x74, 0xA0, 0x31, 0x83, 0xD3,
                                     0x8C, 0xB2, 0x28, 0xB0, 0xD3, 'k',  'V',  'n'};
    uint32_t h = 0;
    for (uint8_t byte : pattern)
        h = h * kHashFactor[k] + byte;
    return h;
}

constexpr uint32_t kHashTarget[4] = {hashTarget(0), hashTarget(1), hashTarget(2), hashTarget(3)};

} // namespace

Decompressor::Decompressor() : decoder(machine) {}

bool Decompressor::seekBlock(double* memory)
{
    uint32_t h0 = kHashStart[0], h1 = kHashStart[1], h2 = kHashStart[2], h3 = kHashStart[3];
    for (;;) {
        const int c = nextByte();
        if (c < 0)
            return false;
        h0 = h0 * kHashFactor[0] + static_cast<uint32_t>(c);
        h1 = h1 * kHashFactor[1] + static_cast<uint32_t>(c);
        h2 = h2 * kHashFactor[2] + static_cast<uint32_t>(c);
        h3 = h3 * kHashFactor[3] + static_cast<uint32_t>(c);
        // Four 32-bit hashes that must all agree stand in for comparing the last 16 bytes, so no
        // past input has to be kept.
        if (h0 == kHashTarget[0] && h1 == kHashTarget[1] && h2 == kHashTarget[2] && h3 == kHashTarget[3])
            break;
    }
    const int level = nextByte();
    if (level != 1 && level != 2)
        reportError("unsupported TESK level");
    if (nextByte() != 1)
        reportError("unsupported TESKL type");
    machine.readHeader(*decoder.input);
    if (level == 1 && machine.componentCount() == 0)
        reportError("TESK level 1 requires at least 1 component");
    if (memory != nullptr)
        *memory = machine.memoryNeeded();
    state = EXPECT_SEGMENT;
    decoderState = DECODER_UNSET;
    decoderResetInBlock = false;
    return true;
}

void Decompressor::readText(Writer* text)
{
    for (;;) {
        const int byte = nextByte();
        if (byte < 0)
            reportError("unexpected EOF");
        if (byte == 0)
            return;
        if (text != nullptr)
            text->put(byte);
    }
}

bool Decompressor::readSegmentName(Writer* name)
{
    const int c = nextByte();
    if (c == 1) {
        readText(name);
        state = EXPECT_COMMENT;
        return true;
    }
    if (c == 255) {
        state = EXPECT_BLOCK;
        return false;
    }
    reportError("missing segment or end of block");
}

void Decompressor::readSegmentComment(Writer* comment)
{
    state = IN_SEGMENT_DATA;
    readText(comment);
    if (nextByte() != 0)
        reportError("missing reserved byte");
}

bool Decompressor::decompressBytes(int n)
{
    // A block whose first segment was skipped has never set up its decoder;
    // its later segments decode out of step, but never with another block's
    // model tables.
    if (decoderState == DECODER_UNSET || !decoderResetInBlock) {
        decoder.reset();
        decoderResetInBlock = true;
        postProcessor.reset(machine.header[4], machine.header[5]);
        decoderState = DECODER_READY;
    }
    // The post-processing header comes first in the decoded data and does not count towards n: one
    // byte for pass-through, or 3 + 300 bytes for a program of length 300. In later segments the
    // state is already final, so the loop does nothing. Data that ends inside the header fails in
    // writeByte.
    while (postProcessor.getState() != PostProcessor::PASSING &&
           postProcessor.getState() != PostProcessor::RUNNING_PROGRAM)
        postProcessor.writeByte(decoder.decodeByte());
    while (n != 0) {
        const int c = decoder.decodeByte();
        // The -1 is passed on as well, since a pcomp program runs once more at the end of the data
        // and its output is flushed then.
        postProcessor.writeByte(c);
        if (c < 0) {
            state = AT_SEGMENT_END;
            return false;
        }
        if (n > 0)
            --n;
    }
    return true;
}

void Decompressor::readSegmentTrailer(char* trailer)
{
    // A marker of 0 is no valid trailer, so a call in any other state ends in the error below.
    // Skipping has to read past the data to find its end and so returns the marker itself; after a
    // full decode it is simply the next byte.
    int marker = 0;
    if (state == IN_SEGMENT_DATA) {
        marker = decoder.skipToSegmentEnd();
        decoderState = DECODER_SKIPPED;
    } else if (state == AT_SEGMENT_END) {
        marker = nextByte();
    }
    state = EXPECT_SEGMENT;
    if (marker == 254) {
        if (trailer != nullptr)
            trailer[0] = 0;
    } else if (marker == 253) {
        if (trailer != nullptr)
            trailer[0] = 1;
        // The digest is consumed even when the caller wants no trailer, or readSegmentName would
        // take its first byte for a segment marker.
        for (int i = 1; i <= 20; ++i) {
            const int byte = nextByte();
            if (trailer != nullptr)
                trailer[i] = static_cast<char>(byte);
        }
    } else {
        reportError("missing end of segment marker");
    }
}

void decompressStream(Reader& in, Writer& out)
{
    Decompressor decompressor;
    decompressor.setInput(&in);
    decompressor.setOutput(&out);
    while (decompressor.seekBlock()) {
        while (decompressor.readSegmentName()) {
            decompressor.readSegmentComment();
            decompressor.decompressBytes(-1);
            decompressor.readSegmentTrailer();
        }
    }
}

} // namespace libtesk
