#pragma once
// Writes the block and segment format: locator tag, block magic and header,
// segments with name, comment, coded or stored data and SHA-1 trailer, and
// the end-of-block byte.

#include <cstdint>

#include "format/arithmetic_coder.h"
#include "format/level_headers.h"
#include "format/streams.h"
#include "format/teskl_machine.h"

namespace libtesk {

// The 13 bytes that let a reader find a block inside any data.
extern const uint8_t locatorTag[13];

enum PostProcessingType { PASS_THROUGH = 0, PCOMP_PROGRAM = 1 };

class Compressor {
public:
    enum State { NO_BLOCK = 0, BLOCK_OPEN = 1, FIRST_SEGMENT_OPEN = 2, BETWEEN_SEGMENTS = 3, SEGMENT_OPEN = 4 };

    Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    void setOutput(Writer* out) { encoder.setOutput(out); }
    void setInput(Reader* in) { input = in; }

    void writeLocatorTag();
    // header: a block header in memory, starting with its length field.
    void beginBlock(const char* header);
    void beginBlock(int level);
    // Either text may be null (written as empty).
    void beginSegment(const char* name = nullptr, const char* comment = nullptr);
    // pcomp null: pass-through. length <= 0: pcomp starts with its own 16-bit
    // little-endian length, taken from it and skipped.
    void writePostHeader(const char* pcomp = nullptr, int length = 0);
    // Codes up to n bytes from the input (n < 0: to its end). True when it
    // stopped after n bytes, false when the input ended.
    bool compressBytes(int n = -1);
    // digest: 20 bytes, or null for a segment without checksum.
    void finishSegment(const char* digest = nullptr);
    void finishBlock();

    int getState() const { return state; }
    // Test seam of the coder: see ArithEncoder::setFixedProbability.
    void setFixedProbability(int p) { encoder.setFixedProbability(p); }

    TesklMachine machine;
    ArithEncoder encoder;

private:
    Reader* input = nullptr;
    int state = NO_BLOCK;
};

// All of in as one block of a built-in level with one unnamed segment.
void compressStream(Reader& in, Writer& out, int level);

} // namespace libtesk
