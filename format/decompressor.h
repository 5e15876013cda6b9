#pragma once
// Reads the block and segment format: finds blocks by their locator tag and
// magic, reads segment names and comments, decodes or skips the data and
// reads each segment's trailer.

#include "format/arithmetic_coder.h"
#include "format/post_processor.h"
#include "format/sha1.h"
#include "format/streams.h"
#include "format/teskl_machine.h"

namespace libtesk {

class Decompressor {
public:
    enum State { EXPECT_BLOCK = 0, EXPECT_SEGMENT = 1, EXPECT_COMMENT = 2, IN_SEGMENT_DATA = 3, AT_SEGMENT_END = 4 };
    enum DecoderState { DECODER_UNSET = 0, DECODER_READY = 1, DECODER_SKIPPED = 2 };

    Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    void setInput(Reader* in) { decoder.setInput(in); }
    void setOutput(Writer* out) { postProcessor.setOutput(out); }
    void setSha1(Sha1* sha1) { postProcessor.setSha1(sha1); }

    // Opens the next block; false when the input ends first. memory, when
    // given, receives the block's memory estimate.
    bool seekBlock(double* memory = nullptr);
    // False at the end of the block.
    bool readSegmentName(Writer* name = nullptr);
    void readSegmentComment(Writer* comment = nullptr);
    // Up to n bytes (n < 0: all) to the post-processor; false once the end
    // of the segment's data was reached.
    bool decompressBytes(int n = -1);
    // trailer, 21 bytes: [0] = 1 and the digest, or [0] = 0 without one.
    void readSegmentTrailer(char* trailer = nullptr);

    int getState() const { return state; }
    void setFixedProbability(int p) { decoder.setFixedProbability(p); }

    TesklMachine machine;
    ArithDecoder decoder;
    PostProcessor postProcessor;

private:
    int nextByte() { return decoder.input->get(); }
    // A name or comment, up to its 0.
    void readText(Writer* text);

    int state = EXPECT_BLOCK;
    int decoderState = DECODER_UNSET;
    bool decoderResetInBlock = false;
};

// Every segment of every block of in, restored to out; digests not checked.
void decompressStream(Reader& in, Writer& out);

} // namespace libtesk
