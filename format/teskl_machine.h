#pragma once
// The TESKL machine: one block header (or pcomp program) with the machine's
// registers, memories and output buffer. The predictor runs hcomp on it after
// every coded byte and reads the context hashes out of H; the post-processor
// runs pcomp on it for every decoded byte.

#include <cstdint>
#include <exception>

#include "format/sha1.h"
#include "format/streams.h"
#include "platform/executable_memory.h"

namespace libtesk {

// Bytes of each component record by type byte, type included; 0 for the
// invalid types 0 and 10..255.
extern const uint8_t componentRecordSize[256];

class TesklMachine {
public:
    static constexpr int32_t kOutputBufferSize = 16384;
    // Zero bytes between the component list and the code, so that a short
    // jump backwards lands on opcode 0 (undefined) instead of the list.
    static constexpr int32_t kCodeGap = 128;
    // Bytes reserved in the header array beyond its length field's value.
    static constexpr int32_t kHeaderReserve = 300;

    TesklMachine();
    ~TesklMachine();
    // Generated code embeds the addresses of the fields and arrays.
    TesklMachine(const TesklMachine&) = delete;
    TesklMachine& operator=(const TesklMachine&) = delete;

    void setOutput(Writer* out) { output = out; }
    void setSha1(Sha1* sha1) { hasher = sha1; }

    // Loads a block header; returns its total size, L + 2.
    int readHeader(Reader& in);
    // False, writing nothing, when no header is loaded.
    bool writeHeader(Writer& out, bool pcompForm) const;
    // Back to the empty state; keeps output, hasher and the output buffer.
    void clear();

    // Also drops generated code, which embeds the old arrays' addresses.
    void initMemory(int hbits, int mbits);
    void initForHcomp() { initMemory(header[2], header[3]); }
    void initForPcomp() { initMemory(header[4], header[5]); }

    // Runs the program once with a = input (unsigned). Uses generated code
    // unless generation is switched off or the processor is not x86-64;
    // then the interpreter.
    void run(int input);
    void runInterpreted(int input);
    // One instruction at pc; 0 after halt, else 1.
    int executeOne();
    [[noreturn]] void executionError();

    void outputByte(int c)
    {
        if (c >= 0) {
            outputBuffer[outputCount++] = static_cast<char>(c);
            if (outputCount == kOutputBufferSize)
                flushOutput();
        } else {
            flushOutput();
        }
    }
    void flushOutput();

    // Bytes the block needs: hcomp's and pcomp's memories, the header, and
    // the tables of the first `components` component records (all of them
    // without an argument).
    double memoryNeeded() const;
    double memoryNeeded(int components) const;
    // Bytes of H and M for these size exponents.
    static double memoryBytes(int hbits, int mbits);
    // Whether those sizes can be expressed in 64 bits at all.
    static bool memorySizesFit(int hbits, int mbits);

    // The front end's trace of one run (defined by the program).
    void trace(int input, bool hex);

    // Generated code (teskl_jit.cpp). compileToX86 writes only below
    // codeSize and returns the size the code needs.
    int compileToX86();
    void releaseCode();
    // Off: run() always interprets. For the reference path and its tests.
    void setCodeGeneration(bool on);
    bool codeGeneration() const { return generateCode; }

    int componentCount() const { return header.size() > 6 ? header[6] : 0; }
    uint32_t mMask() const { return static_cast<uint32_t>(M.size() - 1); }
    uint32_t hMask() const { return static_cast<uint32_t>(H.size() - 1); }

    // State, read directly by the predictor and the front end's trace.
    Writer* output;
    Sha1* hasher;
    Array<uint8_t> header;
    int32_t componentEnd;
    int32_t codeBegin;
    int32_t codeEnd;
    Array<uint8_t> M;
    Array<uint32_t> H;
    Array<uint32_t> R;
    Array<char> outputBuffer;
    int32_t outputCount;
    uint32_t a, b, c, d;
    int32_t f;
    int32_t pc;
    int32_t codeSize;
    uint8_t* code;

private:
    friend int flushFromGeneratedCode(TesklMachine* machine);
    void runGenerated(int input);
    // Translates the program into a fresh executable block.
    void buildCode();

    platform::ExecutableMemory executable;
    bool generateCode = true;
    // An error raised by a flush called from generated code; rethrown once
    // the generated code has returned, so no exception unwinds through it.
    std::exception_ptr pendingError;
};

// Called by generated code whenever the output buffer is full. Returns 0,
// or 1 after recording the error that the flush raised.
int flushFromGeneratedCode(TesklMachine* machine);

} // namespace libtesk
