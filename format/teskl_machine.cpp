#include "format/teskl_machine.h"

#include <cmath>

#include "platform/obtainable_memory.h"

namespace libtesk {

const uint8_t componentRecordSize[256] = {0, 2, 3, 2, 3, 4, 6, 6, 3, 5};

TesklMachine::TesklMachine()
    : output(nullptr), hasher(nullptr), componentEnd(0), codeBegin(0), codeEnd(0), outputCount(0),
      a(0), b(0), c(0), d(0), f(0), pc(0), codeSize(0), code(nullptr)
{
    clear();
    outputBuffer.resize(kOutputBufferSize);
    outputCount = 0;
}

TesklMachine::~TesklMachine()
{
    releaseCode();
}

void TesklMachine::clear()
{
    componentEnd = codeBegin = codeEnd = 0;
    a = b = c = d = 0;
    f = 0;
    pc = 0;
    header.resize(0);
    H.resize(0);
    M.resize(0);
    R.resize(0);
    releaseCode();
}

int TesklMachine::readHeader(Reader& in)
{
    const int low = in.get();
    const int high = in.get();
    if (low < 0 || high < 0)
        reportError("unexpected end of file");
    const int32_t length = low + 256 * high;
    header.resize(static_cast<uint64_t>(length) + kHeaderReserve);
    header[0] = static_cast<uint8_t>(length);
    header[1] = static_cast<uint8_t>(length >> 8);
    codeBegin = codeEnd = 0;
    int32_t position = 2;
    for (int i = 0; i < 5; ++i)
        header[position++] = static_cast<uint8_t>(in.get());
    const int32_t limit = static_cast<int32_t>(header.size()) - 8;
    for (int i = header[6]; i > 0; --i) {
        const int type = in.get();
        if (type < 0)
            reportError("unexpected end of file");
        header[position++] = static_cast<uint8_t>(type);
        const int size = componentRecordSize[type];
        if (size < 1)
            reportError("Invalid component type");
        if (position + size > limit)
            reportError("COMP list too big");
        for (int j = 1; j < size; ++j)
            header[position++] = static_cast<uint8_t>(in.get());
    }
    const int end = in.get();
    header[position++] = static_cast<uint8_t>(end);
    componentEnd = position;
    if ((end & 255) != 0)
        reportError("missing COMP END");
    // A length field too small for its own component list would put the
    // program beyond the reservation.
    if (componentEnd + kCodeGap >= length + kHeaderReserve)
        reportError("COMP list too big");
    codeBegin = codeEnd = componentEnd + kCodeGap;
    while (codeEnd < length + 129) {
        const int op = in.get();
        if (op < 0)
            reportError("unexpected end of file");
        header[codeEnd++] = static_cast<uint8_t>(op);
    }
    const int last = in.get();
    header[codeEnd++] = static_cast<uint8_t>(last);
    if ((last & 255) != 0)
        reportError("missing HCOMP END");
    releaseCode();
    return componentEnd + codeEnd - codeBegin;
}

bool TesklMachine::writeHeader(Writer& out, bool pcompForm) const
{
    if (header.size() <= 6)
        return false;
    if (pcompForm) {
        const int32_t length = codeEnd - codeBegin;
        out.put(length & 255);
        out.put(length >> 8);
    } else {
        for (int32_t i = 0; i < componentEnd; ++i)
            out.put(header[i]);
    }
    for (int32_t i = codeBegin; i < codeEnd; ++i)
        out.put(header[i]);
    return true;
}

void TesklMachine::initMemory(int hbits, int mbits)
{
    // Generated code holds the addresses of the arrays resized here.
    releaseCode();
    // Each array is refused alone when it is more than the process can
    // have, but the two together may be so as well. Sizes beyond 64 bits
    // are left to the arrays, which call them "Array too big".
    if (memorySizesFit(hbits, mbits) &&
        memoryBytes(hbits, mbits) > static_cast<double>(platform::obtainableMemoryBytes()))
        reportError("Out of memory");
    H.resize(1, hbits);
    M.resize(1, mbits);
    R.resize(256);
    a = b = c = d = 0;
    f = 0;
    pc = 0;
}

void TesklMachine::flushOutput()
{
    // Emptied first: a writer that fails must not leave a full buffer that
    // the next byte would overrun.
    const int32_t count = outputCount;
    outputCount = 0;
    if (output != nullptr)
        output->write(outputBuffer.begin(), count);
    if (hasher != nullptr)
        for (int32_t i = 0; i < count; ++i)
            hasher->put(static_cast<unsigned char>(outputBuffer[i]));
}

double TesklMachine::memoryBytes(int hbits, int mbits)
{
    return std::ldexp(1.0, hbits + 2) + std::ldexp(1.0, mbits);
}

bool TesklMachine::memorySizesFit(int hbits, int mbits)
{
    // H's bytes, 2^(hbits + 2), and M's, 2^mbits, each with the arrays'
    // 128 bytes of slack, in 64 bits.
    return hbits <= 61 && mbits <= 63;
}

double TesklMachine::memoryNeeded() const
{
    return memoryNeeded(componentCount());
}

double TesklMachine::memoryNeeded(int components) const
{
    if (header.size() <= 6)
        return 0;
    double total = memoryBytes(header[2], header[3]) + memoryBytes(header[4], header[5]) +
                   static_cast<double>(header.size());
    int32_t position = 7;
    for (int i = 0; i < components && position < componentEnd; ++i) {
        const uint8_t* record = &header[position];
        const double x = std::ldexp(1.0, record[1]);
        switch (record[0]) {
        case 2: total += 4 * x; break;                                    // CM
        case 3: total += 64 * x + 1024; break;                            // ICM
        case 4: total += 4 * x + std::ldexp(1.0, record[2]); break;       // MATCH
        case 6: total += 2 * x; break;                                    // MIX2
        case 7: total += record[3] * 4 * x; break;                        // MIX
        case 8: total += 64 * x + 2048; break;                            // ISSE
        case 9: total += 128 * x; break;                                  // SSE
        default: break;                                                   // CONST, AVG
        }
        position += componentRecordSize[record[0]];
    }
    return total;
}

void TesklMachine::executionError()
{
    reportError("TESKL execution error");
}

void TesklMachine::run(int input)
{
    // Not initialised for hcomp or pcomp: there are no memories to run on.
    if (R.size() == 0)
        executionError();
#if defined(__x86_64__)
    if (generateCode) {
        runGenerated(input);
        return;
    }
#endif
    // Where no code can be generated for this processor, the reference runs.
    runInterpreted(input);
}

void TesklMachine::runInterpreted(int input)
{
    if (codeEnd <= codeBegin || R.size() == 0)
        executionError();
    a = static_cast<uint32_t>(input);
    pc = codeBegin;
    while (executeOne()) {
    }
}

} // namespace libtesk
