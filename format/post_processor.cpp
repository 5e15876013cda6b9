#include "format/post_processor.h"

namespace libtesk {

void PostProcessor::reset(int hbits, int mbits)
{
    pcompHBits = hbits;
    pcompMBits = mbits;
    state = EXPECT_TYPE;
    pcompLength = 0;
    machine.clear();
}

int PostProcessor::writeByte(int c)
{
    switch (state) {
    case EXPECT_TYPE:
        if (c < 0)
            reportError("Unexpected EOS");
        if (c > 1)
            reportError("unknown post processing type");
        state = c + 1;
        if (c == 0)
            machine.clear();
        break;
    case PASSING:
        machine.outputByte(c);
        break;
    case EXPECT_LENGTH_LOW:
        if (c < 0)
            reportError("Unexpected EOS");
        pcompLength = c;
        state = EXPECT_LENGTH_HIGH;
        break;
    case EXPECT_LENGTH_HIGH:
        if (c < 0)
            reportError("Unexpected EOS");
        pcompLength += 256 * c;
        // A program always holds at least its final 0; a length of 0 would
        // never finish loading and run past the reservation.
        if (pcompLength == 0)
            reportError("bad pcomp header");
        machine.header.resize(static_cast<uint64_t>(pcompLength) + TesklMachine::kHeaderReserve);
        machine.componentEnd = 8;
        machine.codeBegin = machine.codeEnd = 8 + TesklMachine::kCodeGap;
        machine.header[4] = static_cast<uint8_t>(pcompHBits);
        machine.header[5] = static_cast<uint8_t>(pcompMBits);
        state = LOADING_PROGRAM;
        break;
    case LOADING_PROGRAM:
        if (c < 0)
            reportError("Unexpected EOS");
        machine.header[machine.codeEnd++] = static_cast<uint8_t>(c);
        if (machine.codeEnd - machine.codeBegin == pcompLength) {
            // Without its final 0 a program could run into the zero bytes
            // after it only by chance; the format requires the 0.
            if (c != 0)
                reportError("bad pcomp header");
            const int length = pcompLength + 6;
            machine.header[0] = static_cast<uint8_t>(length);
            machine.header[1] = static_cast<uint8_t>(length >> 8);
            machine.initForPcomp();
            state = RUNNING_PROGRAM;
        }
        break;
    case RUNNING_PROGRAM:
        machine.run(c);
        if (c < 0)
            machine.flushOutput();
        break;
    }
    return state;
}

} // namespace libtesk
