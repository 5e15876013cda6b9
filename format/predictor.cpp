#include "format/predictor.h"

#include <cmath>

#include "format/generated_code.h"
#include "format/predictor_arithmetic.h"
#include "format/teskl_machine.h"
#include "platform/obtainable_memory.h"

namespace libtesk {

namespace {

// The initial probability of a bit-history state in units of 2^-23, from
// its counts: (2 ones + 1) / (zeros + ones + 1) of one half.
int32_t stateProbability(const BitHistoryTable& table, int state)
{
    const int32_t zeros = table.zeros(state);
    const int32_t ones = table.ones(state);
    return ((2 * ones + 1) << 22) / (zeros + ones + 1);
}

} // namespace

// The reference forms behind the same entry signatures as generated code,
// for when no code is generated.
int Predictor::predictWithoutCode(Predictor* predictor)
{
    return predictor->predictInterpreted();
}

void Predictor::trainWithoutCode(Predictor* predictor, int y)
{
    predictor->trainInterpreted(y);
}

Predictor::Predictor(TesklMachine& boundMachine)
    : partialByte(1), nibbleContext(1), outputs{}, hashes{}, machine(boundMachine)
{
    recip2048[0] = 0;
    for (int i = 1; i < 256; ++i)
        recip2048[i] = static_cast<int32_t>(2048u / static_cast<uint32_t>(i));
    for (int i = 0; i < 1024; ++i)
        adaptRate[i] = (131072 / (2 * i + 3)) * 2;
    for (int k = 0; k < 4096; ++k)
        squashTable[k] = static_cast<uint16_t>(32768.0 / (1.0 + std::exp((k - 2048) / -64.0)));
    // Offsetting by 100000 before truncating rounds halves upwards for the
    // negative values as well.
    for (int x = 0; x < 32768; ++x) {
        const double logit = std::log((x + 0.5) / (32767.5 - x));
        stretchTable[x] = static_cast<int16_t>(static_cast<int>(logit * 64 + 0.5 + 100000) - 100000);
    }
}

Predictor::~Predictor()
{
    releaseCode();
}

bool Predictor::isModeled() const
{
    return machine.componentCount() != 0;
}

void Predictor::setCodeGeneration(bool on)
{
    releaseCode();
    generateCode = on;
}

void Predictor::releaseCode()
{
    codeMemory.release();
    code = nullptr;
    codeSize = 0;
    predictEntry = nullptr;
    updateEntry = nullptr;
}

void Predictor::initForBlock()
{
    // Generated code embeds the tables' layout of the previous block.
    releaseCode();
    usedComponents = 0;
    refuseTablesBeyondMemory();
    machine.initForHcomp();
    for (int i = 0; i < 256; ++i) {
        outputs[i] = 0;
        hashes[i] = 0;
    }
    for (Component& component : components)
        component.reset();
    setUpComponents();
    usedComponents = machine.componentCount();
}

void Predictor::refuseTablesBeyondMemory() const
{
    // Linux grants memory lazily: tables beyond what the process can have
    // would be granted now and kill the process once coding fills them.
    // Whatever set-up makes before a record it refuses counts, since those
    // tables are made before the refusal. hcomp's memories are made first:
    // sizes of theirs beyond 64 bits are left to the arrays, which call them
    // "Array too big".
    if (machine.header.size() <= 6 || !TesklMachine::memorySizesFit(machine.header[2], machine.header[3]))
        return;
    const double needed = machine.memoryNeeded(acceptedComponents());
    if (needed > static_cast<double>(platform::obtainableMemoryBytes()))
        reportError("Out of memory");
}

// The message set-up raises for record, component i of the list, or null
// when it accepts the record.
const char* Predictor::componentFault(const uint8_t* record, int i)
{
    switch (record[0]) {
    case CONST:
        return nullptr;
    case CM:
        return record[1] > 32 ? "max size for CM is 32" : nullptr;
    case ICM:
        return record[1] > 26 ? "max size for ICM is 26" : nullptr;
    case MATCH:
        return record[1] > 32 || record[2] > 32 ? "max size for MATCH is 32 32" : nullptr;
    case AVG:
        if (record[1] >= i)
            return "AVG j >= i";
        return record[2] >= i ? "AVG k >= i" : nullptr;
    case MIX2:
        if (record[1] > 32)
            return "max size for MIX2 is 32";
        if (record[3] >= i)
            return "MIX2 k >= i";
        return record[2] >= i ? "MIX2 j >= i" : nullptr;
    case MIX:
        if (record[1] > 32)
            return "max size for MIX is 32";
        if (record[2] >= i)
            return "MIX j >= i";
        return record[3] == 0 || record[3] > i - record[2] ? "MIX m not in 1..i-j" : nullptr;
    case ISSE:
        if (record[1] > 32)
            return "max size for ISSE is 32";
        return record[2] >= i ? "ISSE j >= i" : nullptr;
    case SSE:
        if (record[1] > 32)
            return "max size for SSE is 32";
        if (record[2] >= i)
            return "SSE j >= i";
        return record[3] > record[4] * 4u ? "SSE start > limit*4" : nullptr;
    default:
        return "unknown component type";
    }
}

// Whether the header array holds a whole record at position; set-up
// fails with "comp too big" where it does not.
bool Predictor::recordFits(uint64_t position) const
{
    if (position >= machine.header.size())
        return false;
    // A header built in memory rather than read could promise more
    // records than its array holds.
    const uint64_t recordSize = componentRecordSize[machine.header[position]];
    return recordSize == 0 || position + recordSize <= machine.header.size();
}

int Predictor::acceptedComponents() const
{
    const int count = machine.componentCount();
    uint64_t position = 7;
    for (int i = 0; i < count; ++i) {
        if (!recordFits(position) || componentFault(&machine.header[position], i) != nullptr)
            return i;
        position += componentRecordSize[machine.header[position]];
    }
    return count;
}

void Predictor::setUpComponents()
{
    const int count = machine.componentCount();
    uint64_t position = 7;
    for (int i = 0; i < count; ++i) {
        if (!recordFits(position))
            reportError("comp too big");
        const uint8_t* record = &machine.header[position];
        if (const char* fault = componentFault(record, i))
            reportError(fault);
        Component& component = components[i];
        switch (record[0]) {
        case CONST:
            outputs[i] = record[1] * 4 - 512;
            break;
        case CM:
            component.cells.resize(1, record[1]);
            for (uint64_t c = 0; c < component.cells.size(); ++c)
                component.cells[c] = 0x80000000u;
            component.limit = record[2] * 4u;
            break;
        case ICM:
            component.limit = 1023;
            component.cells.resize(256);
            for (int s = 0; s < 256; ++s)
                component.cells[s] = static_cast<uint32_t>(stateProbability(bitHistory, s));
            component.bytes.resize(64, record[1]);
            break;
        case MATCH:
            component.cells.resize(1, record[1]);
            component.bytes.resize(1, record[2]);
            component.bytes[0] = 1;
            break;
        case AVG:
            break;
        case MIX2:
            component.aux = uint64_t(1) << record[1];
            component.weights16.resize(1, record[1]);
            for (uint64_t w = 0; w < component.weights16.size(); ++w)
                component.weights16[w] = 32768;
            break;
        case MIX: {
            const int m = record[3];
            component.aux = uint64_t(1) << record[1];
            component.cells.resize(m, record[1]);
            const uint32_t weight = 65536u / static_cast<uint32_t>(m);
            for (uint64_t w = 0; w < component.cells.size(); ++w)
                component.cells[w] = weight;
            break;
        }
        case ISSE:
            component.bytes.resize(64, record[1]);
            component.cells.resize(512);
            for (int s = 0; s < 256; ++s) {
                component.cells[2 * s] = 32768;
                const int32_t offset = clampWeight(stretch(stateProbability(bitHistory, s) >> 8) * 1024);
                component.cells[2 * s + 1] = static_cast<uint32_t>(offset);
            }
            break;
        case SSE: {
            const uint32_t start = record[3];
            component.cells.resize(32, record[1]);
            component.limit = record[4] * 4u;
            for (uint64_t c = 0; c < component.cells.size(); ++c) {
                const int input = static_cast<int>(c & 31) * 64 - 992;
                component.cells[c] = (static_cast<uint32_t>(squash(input)) << 17) | start;
            }
            break;
        }
        }
        position += componentRecordSize[record[0]];
    }
}

void Predictor::advanceContexts(int y)
{
    partialByte = partialByte * 2 + y;
    if (partialByte >= 256) {
        machine.run(partialByte - 256);
        nibbleContext = 1;
        partialByte = 1;
        const int count = usedComponents;
        const uint32_t mask = machine.hMask();
        for (int i = 0; i < count; ++i)
            hashes[i] = machine.H[static_cast<uint32_t>(i) & mask];
    } else if (partialByte >= 16 && partialByte < 32) {
        nibbleContext = partialByte * 16 + 1;
    } else {
        nibbleContext = ((nibbleContext * 2 + y) & 15) | (nibbleContext & 496);
    }
}

void Predictor::buildCode()
{
    if (!generateCode || !codeGenerationAvailable()) {
        predictEntry = &predictWithoutCode;
        updateEntry = &trainWithoutCode;
        return;
    }
    releaseCode();
    try {
        codeSize = buildGeneratedCode(codeMemory, "predictor JIT failed", [this](uint8_t* buffer, int64_t capacity) {
            code = buffer;
            codeSize = static_cast<int32_t>(capacity);
            return compileToX86();
        });
    } catch (...) {
        releaseCode();
        throw;
    }
    code = codeMemory.data();
    predictEntry = reinterpret_cast<PredictEntry>(code);
    updateEntry = reinterpret_cast<UpdateEntry>(code + 5);
}

} // namespace libtesk
