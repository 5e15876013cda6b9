/*
 * Sets up, flushes and skips block data in one of two forms, chosen by whether the machine has
 * components. With components, bits are coded arithmetically within a 32-bit range; without, bytes
 * are stored in chunks behind a four-byte count, highest byte first. The same fields serve both
 * forms: for stored data the encoder's low counts buffered bytes, the decoder's high counts loaded
 * ones, and current holds what the chunk has left to read. reset picks the form, so it comes
 * before coding.
 */
#include "format/arithmetic_coder.h"

namespace libtesk {

ArithEncoder::ArithEncoder(TesklMachine& machine)
    : output(nullptr), low(1), high(0xFFFFFFFF), predictor(machine), machine(machine)
{
}

void ArithEncoder::reset()
{
    low = 1;
    high = 0xFFFFFFFF;
    if (fixedProbability < 0)
        predictor.initForBlock();
    modeled = machine.componentCount() != 0;
    if (!modeled) {
        low = 0;
        buffer.resize(kChunkSize);
    }
}

void ArithEncoder::writeChunk()
{
    output->put(static_cast<int>(low >> 24));
    output->put(static_cast<int>(low >> 16));
    output->put(static_cast<int>(low >> 8));
    output->put(static_cast<int>(low));
    output->write(buffer.begin(), static_cast<int>(low));
    low = 0;
}

// An empty stored buffer writes nothing, because a chunk count of zero reads as the end of the
// data.
void ArithEncoder::finishData()
{
    if (modeled) {
        high = low;
        encodeBit(1, 0);
    } else if (low > 0) {
        writeChunk();
    }
}

ArithDecoder::ArithDecoder(TesklMachine& machine)
    : input(nullptr), low(1), high(0xFFFFFFFF), current(0), predictor(machine), machine(machine)
{
    buffer.resize(kChunkSize);
}

void ArithDecoder::reset()
{
    if (fixedProbability < 0)
        predictor.initForBlock();
    modeled = machine.componentCount() != 0;
    if (modeled) {
        low = 1;
        high = 0xFFFFFFFF;
    } else {
        low = high = 0;
    }
    current = 0;
}

void ArithDecoder::loadFirstWindow()
{
    // The mask turns a -1 from the input into 255, so running out of bytes raises no error here.
    for (int i = 0; i < 4; ++i)
        current = (current << 8) | static_cast<uint32_t>(input->get() & 255);
}

bool ArithDecoder::readCount(uint32_t& count)
{
    count = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = input->get();
        if (c < 0)
            return false;
        count = (count << 8) | static_cast<uint32_t>(c);
    }
    return true;
}

// A chunk larger than kChunkSize takes several calls, with current carrying the rest between them.
// A zero count returns 0.
int ArithDecoder::loadStoredChunk()
{
    if (current == 0 && !readCount(current))
        reportError("unexpected end of input");
    const int wanted = static_cast<int>(current < kChunkSize ? current : kChunkSize);
    int got = wanted > 0 ? input->read(buffer.begin(), wanted) : 0;
    if (got < 0)
        got = 0;
    low = 0;
    high = static_cast<uint32_t>(got);
    current -= high;
    return got;
}

int ArithDecoder::skipToSegmentEnd()
{
    // A block's first segment may be skipped before the decoder was ever
    // reset for it, so the block's own header decides.
    if (machine.componentCount() != 0) {
        int c = 0;
        if (current == 0) {
            do
                c = input->get();
            while (c == 0);
            current = static_cast<uint32_t>(c);
        }
        // current holds the last four bytes and reaches 0 when all are zero: 05 00 00 00 00 ends
        // on the fifth byte.
        while (current != 0) {
            c = input->get();
            if (c < 0)
                break;
            current = (current << 8) | static_cast<uint32_t>(c);
        }
        do
            c = input->get();
        while (c == 0);
        return c;
    }
    bool ended = false;
    if (current == 0 && !readCount(current))
        ended = true;
    // A zero count leaves the loop with ended false, and the byte after it is returned; input that
    // stops early gives -1.
    while (!ended && current > 0) {
        const int wanted = static_cast<int>(current < kChunkSize ? current : kChunkSize);
        const int got = input->read(buffer.begin(), wanted);
        if (got < wanted)
            return -1;
        current -= static_cast<uint32_t>(got);
        if (current == 0 && !readCount(current))
            ended = true;
    }
    low = high = 0;
    return ended ? -1 : input->get();
}

} // namespace libtesk
