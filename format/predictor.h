#pragma once
// The context-mixing bit predictor behind the arithmetic coder. The block
// header's component list describes the model; hcomp, run after every byte,
// leaves one context hash per component in the machine's H array. Prediction
// and update normally run as x86-64 code generated for the block's component
// list; predictInterpreted and updateInterpreted compute the same from the
// records and are the reference that generated code is checked against.

#include <cstdint>

#include "format/component.h"
#include "format/state_table.h"
#include "format/streams.h"
#include "platform/executable_memory.h"

namespace libtesk {

class TesklMachine;

class Predictor {
public:
    explicit Predictor(TesklMachine& machine);
    ~Predictor();
    // Generated code embeds the object's address and field offsets.
    Predictor(const Predictor&) = delete;
    Predictor& operator=(const Predictor&) = delete;
    Predictor(Predictor&&) = delete;
    Predictor& operator=(Predictor&&) = delete;

    // Prepares for the block whose header the machine holds: drops the
    // generated code, sizes the machine for hcomp and sets up every
    // component's tables afresh.
    void initForBlock();

    // Probability 0..32767 that the next bit is 1. Generates the code on
    // the first call after initForBlock.
    int predictBit()
    {
        if (predictEntry == nullptr)
            buildCode();
        return predictEntry(this);
    }

    // Trains every component on the coded bit y, then moves the bit and
    // nibble contexts on (running hcomp when a byte is complete). Only
    // after predictBit for the same bit.
    void updateBit(int y)
    {
        updateEntry(this, y);
        advanceContexts(y);
    }

    int predictInterpreted();
    void updateInterpreted(int y);

    // Off: predictBit and updateBit run the reference forms. Drops any
    // generated code; for the reference path, its tests and benchmarks.
    void setCodeGeneration(bool on);
    bool codeGeneration() const { return generateCode; }
    // Whether this build can generate code at all (x86-64 only).
    static bool codeGenerationAvailable();

    // Components the current block predicts with: the header's count once
    // initForBlock has set them all up, 0 before and after a failed set-up,
    // so that a predictor left half set up never reads a missing table.
    int componentsInUse() const { return usedComponents; }

    // True when the machine's header has components; a block without them
    // is stored, and nothing is ever predicted for it.
    bool isModeled() const;

    // Returns the start of the 16-byte bucket for hash h in an ICM or ISSE
    // hash table, replacing the least used of three candidates on a miss.
    static uint32_t findBucket(Array<uint8_t>& table, int shift, uint32_t h);

    // Writes the code for the machine's component list into code (only
    // below codeSize) and returns the length it needs.
    int compileToX86();

    // The memory report after compressing with a configuration file;
    // defined by the front end.
    void printMemoryUtilization(int job);

    int squash(int x) const { return squashTable[x + 2048]; }
    int stretch(int p) const { return stretchTable[p]; }

    // Layout: the generated code addresses these through their offsets in
    // a live object.
    int32_t partialByte;
    int32_t nibbleContext;
    int32_t outputs[256];
    uint32_t hashes[256];
    TesklMachine& machine;
    Component components[256];
    int32_t recip2048[256];
    int32_t adaptRate[1024];
    uint16_t squashTable[4096];
    int16_t stretchTable[32768];
    BitHistoryTable bitHistory;
    uint8_t* code = nullptr;
    int32_t codeSize = 0;

private:
    using PredictEntry = int (*)(Predictor*);
    using UpdateEntry = void (*)(Predictor*, int);

    static int predictWithoutCode(Predictor* predictor);
    static void trainWithoutCode(Predictor* predictor, int y);

    void buildCode();
    void releaseCode();
    // The components' share of an update, without the context step.
    void trainInterpreted(int y);
    void advanceContexts(int y);
    void setUpComponents();
    // "Out of memory" when the block's tables are more than the process
    // can have; checked before any of them is made.
    void refuseTablesBeyondMemory() const;
    int acceptedComponents() const;
    bool recordFits(uint64_t position) const;
    static const char* componentFault(const uint8_t* record, int i);

    PredictEntry predictEntry = nullptr;
    UpdateEntry updateEntry = nullptr;
    platform::ExecutableMemory codeMemory;
    bool generateCode = true;
    int usedComponents = 0;
};

} // namespace libtesk
