// The block reader over arbitrary bytes: finding blocks, loading headers,
// reading names, comments and trailers, decoding (generated code for hcomp,
// pcomp and the predictor) or skipping the data.
#include <cstddef>
#include <cstdint>

#include "format/libtesk.h"

namespace libtesk {

// Quiet: the fuzzer raises thousands of errors a second.
void reportError(const char* message)
{
    throw Error(message);
}

} // namespace libtesk

namespace {

class BoundedReader : public libtesk::Reader {
public:
    BoundedReader(const uint8_t* data, size_t size) : p(data), end(data + size) {}
    int get() override { return p < end ? *p++ : -1; }
private:
    const uint8_t* p;
    const uint8_t* end;
};

class NullWriter : public libtesk::Writer {
public:
    void put(int) override {}
    void write(const char*, int) override {}
};

// A TESKL program whose every byte position holds no backward jump and no
// long jump only ever moves forward, so it ends. Programs that may loop for
// ever are legal in the format (a run of them never ends by design); the
// fuzzer leaves them out rather than report them as hangs.
bool endsOnEveryPath(const libtesk::TesklMachine& m)
{
    for (int32_t i = m.codeBegin; i < m.codeEnd; ++i) {
        const int op = m.header[i];
        if (op == 255)
            return false;
        if ((op == 39 || op == 47 || op == 63) && m.header[i + 1] >= 128)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses which segments are decoded and which skipped.
    const unsigned decodeMask = data[0];
    BoundedReader in(data + 1, size - 1);
    NullWriter sink;
    libtesk::Sha1 sha1;
    libtesk::Decompressor d;
    d.setInput(&in);
    d.setOutput(&sink);
    d.setSha1(&sha1);
    try {
        double memory = 0;
        int segment = 0;
        while (d.seekBlock(&memory)) {
            // Large tables only slow the search down; they are zeroed alike.
            if (memory > 16.0 * 1024 * 1024 || !endsOnEveryPath(d.machine))
                return 0;
            while (d.readSegmentName(&sink)) {
                d.readSegmentComment(&sink);
                if ((decodeMask >> (segment++ & 7)) & 1) {
                    d.decompressBytes(0);
                    if (d.postProcessor.getState() == libtesk::PostProcessor::RUNNING_PROGRAM &&
                        !endsOnEveryPath(d.postProcessor.machine))
                        return 0;
                    // A damaged coded stream can decode into megabytes from a
                    // few input bytes; past 64 KB nothing new is learnt.
                    for (int chunk = 0; d.decompressBytes(4096); ++chunk)
                        if (chunk == 16)
                            return 0;
                }
                char trailer[21];
                d.readSegmentTrailer(trailer);
                sha1.digest();
            }
        }
    } catch (const libtesk::Error&) {
    }
    return 0;
}
