#pragma once
// Turns a segment's decoded bytes into its output: reads the post-processing
// header, then passes the bytes through or runs the pcomp program on each.

#include "format/sha1.h"
#include "format/streams.h"
#include "format/teskl_machine.h"

namespace libtesk {

class PostProcessor {
public:
    enum State {
        EXPECT_TYPE = 0,
        PASSING = 1,
        EXPECT_LENGTH_LOW = 2,
        EXPECT_LENGTH_HIGH = 3,
        LOADING_PROGRAM = 4,
        RUNNING_PROGRAM = 5
    };

    PostProcessor() = default;
    PostProcessor(const PostProcessor&) = delete;
    PostProcessor& operator=(const PostProcessor&) = delete;

    void reset(int hbits, int mbits);
    // One decoded byte, or -1 for the end of the stream; the new state.
    int writeByte(int c);
    void setOutput(Writer* out) { machine.setOutput(out); }
    void setSha1(Sha1* sha1) { machine.setSha1(sha1); }
    int getState() const { return state; }

    TesklMachine machine;

private:
    int state = EXPECT_TYPE;
    int pcompLength = 0;
    int pcompHBits = 0;
    int pcompMBits = 0;
};

} // namespace libtesk
