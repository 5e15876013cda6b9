// The predictor as x86-64 code: one straight-line sequence per component with
// every record argument and table mask compiled in, computing exactly what
// predictInterpreted and updateInterpreted compute.
//
// Register roles: rdi the predictor (every field addressed as rdi + disp32),
// ebp the coded bit in the update, rsi the current table (reloaded from the
// component on every use, so the code depends on the tables only through the
// predictor), eax ecx edx ebx and r8..r10 scratch, xmm0..xmm9 for MIX;
// nibbleContext & 15 in ebp in the prediction and in r11d in the update.
// Constants that many components use live in callee-saved registers for the
// whole function: r12d and r13d the upper and lower clamp (of a stretched
// value in the prediction, of a weight in the update), r14d the target
// y * 32767 and r15 the predictor's address plus y, so that the successor
// of a bit-history state is one load.
// System V: the predictor arrives in rdi, the bit in esi.

#include <algorithm>

#include "format/predictor.h"
#include "format/predictor_jit.h"
#include "format/x86_assembler.h"
#include "format/teskl_machine.h"

namespace libtesk {

using namespace x86;

namespace {

constexpr int32_t kPredictEntry = 10;

// nibbleContext & 15, the slot of the current bit in every ICM and ISSE
// bucket, for the whole function.
constexpr int NIBBLE_SLOT_PREDICT = EBP;
constexpr int NIBBLE_SLOT_UPDATE = R11;

// Field offsets of the live predictor, as 32-bit displacements from rdi.
class Layout {
public:
    explicit Layout(const Predictor& p) : base(reinterpret_cast<const char*>(&p)), predictor(p) {}

    Mem field(const void* address) const { return at(EDI, offsetOf(address)); }
    Mem table(const void* start, int index, int scale) const { return at(EDI, index, scale, offsetOf(start)); }
    int32_t offsetOf(const void* address) const
    {
        return static_cast<int32_t>(reinterpret_cast<const char*>(address) - base);
    }

    Mem partialByte() const { return field(&predictor.partialByte); }
    Mem nibbleContext() const { return field(&predictor.nibbleContext); }
    Mem output(int i) const { return field(&predictor.outputs[i]); }
    Mem hash(int i) const { return field(&predictor.hashes[i]); }
    Mem limit(int i) const { return field(&predictor.components[i].limit); }
    Mem context(int i) const { return field(&predictor.components[i].context); }
    Mem length(int i) const { return field(&predictor.components[i].length); }
    Mem offset(int i) const { return field(&predictor.components[i].offset); }
    Mem aux(int i) const { return field(&predictor.components[i].aux); }
    // An Array is standard-layout with its data pointer first.
    Mem cellsData(int i) const { return field(&predictor.components[i].cells); }
    Mem bytesData(int i) const { return field(&predictor.components[i].bytes); }
    Mem weightsData(int i) const { return field(&predictor.components[i].weights16); }
    Mem stretchAt(int reg) const { return table(predictor.stretchTable, reg, 2); }
    Mem squashAt(int reg) const { return table(predictor.squashTable, reg, 2); }
    Mem adaptRateAt(int reg) const { return table(predictor.adaptRate, reg, 4); }
    Mem recipAt(int reg) const { return table(predictor.recip2048, reg, 4); }
    Mem bitHistoryAt(int reg) const { return table(predictor.bitHistory.entries, reg, 1); }

private:
    const char* base;
    const Predictor& predictor;
};

static_assert(std::is_standard_layout_v<Array<uint32_t>> && std::is_standard_layout_v<Array<uint8_t>> &&
                  std::is_standard_layout_v<Array<uint16_t>>,
              "generated code loads an Array's data pointer from the Array's own address");

uint32_t mask32(uint64_t entries)
{
    return static_cast<uint32_t>(entries - 1);
}

class PredictorCodeGenerator {
public:
    PredictorCodeGenerator(const Predictor& p, CodeEmitter& e) : predictor(p), layout(p), emit(e) {}

    struct ComponentRecord {
        int index;
        const uint8_t* bytes;
    };

    void generate();

private:
    std::vector<ComponentRecord> readRecords() const;

    void prologue(bool update);
    void epilogue();
    void predictComponents(const std::vector<ComponentRecord>& records, bool atBucketStart);
    void updateComponents(const std::vector<ComponentRecord>& records);
    void prefetchBuckets(const std::vector<ComponentRecord>& records);
    void prefetchRows(const std::vector<ComponentRecord>& records);
    void prefetchNextBit(const std::vector<ComponentRecord>& records);
    void prefetchNextNibbleBuckets(const std::vector<ComponentRecord>& records);
    bool isLargeBucketTable(const ComponentRecord& r) const;
    void prefetchMixRow(const ComponentRecord& r);
    void prefetchSseRow(const ComponentRecord& r);

    void predictCm(const ComponentRecord& r);
    void predictIndirect(const ComponentRecord& r, bool atBucketStart);
    void indirectOutput(const ComponentRecord& r);
    void predictMatch(const ComponentRecord& r);
    void predictAvg(const ComponentRecord& r);
    void predictMix2(const ComponentRecord& r);
    void predictMix(const ComponentRecord& r);
    void predictSse(const ComponentRecord& r);

    void updateCell(const ComponentRecord& r);
    void updateIcm(const ComponentRecord& r);
    void updateMatch(const ComponentRecord& r);
    void updateMix2(const ComponentRecord& r);
    void updateMix(const ComponentRecord& r);
    void updateIsse(const ComponentRecord& r);

    // ecx = y * 32767 - squash(outputs[i]): the component's own error.
    void ownError(int i);
    // reg = y * 32767.
    void target(int reg);
    // The state at the bucket's nibble slot into edx and its successor for
    // y stored back; leaves rsi at the hash table and eax at the slot.
    void advanceState(int i);
    void clamp(int reg, int32_t low, int32_t high, int scratch);
    // Clamps reg to r13d..r12d.
    void clampToRegisters(int reg);
    void storeStretched(int i); // outputs[i] = stretch(eax)

    const Predictor& predictor;
    Layout layout;
    CodeEmitter& emit;
    // The callee-saved registers of the function being generated.
    std::vector<int> saved;
};

bool hasType(const std::vector<PredictorCodeGenerator::ComponentRecord>& records, std::initializer_list<int> types)
{
    for (const auto& r : records)
        for (int type : types)
            if (r.bytes[0] == type)
                return true;
    return false;
}

std::vector<PredictorCodeGenerator::ComponentRecord> PredictorCodeGenerator::readRecords() const
{
    const TesklMachine& machine = predictor.machine;
    const int count = predictor.componentsInUse();
    std::vector<ComponentRecord> records;
    int64_t position = 7;
    for (int i = 0; i < count; ++i) {
        if (position >= machine.componentEnd || static_cast<uint64_t>(position) >= machine.header.size())
            reportError("comp too big");
        const uint8_t* record = &machine.header[static_cast<uint64_t>(position)];
        if (record[0] < CONST || record[0] > SSE)
            reportError("invalid component");
        records.push_back({i, record});
        position += componentRecordSize[record[0]];
    }
    return records;
}

void PredictorCodeGenerator::generate()
{
    const std::vector<ComponentRecord> records = readRecords();

    // Entry jumps: predict at 0, update at 5.
    emit.putByte(0xE9);
    emit.putU32LsbFirst(kPredictEntry - 5);
    emit.putByte(0xE9);
    const int64_t updateJump = emit.position();
    emit.putU32LsbFirst(0);

    const bool indirect = hasType(records, {ICM, ISSE});
    saved.clear();
    if (hasType(records, {SSE}))
        saved.push_back(EBX);
    if (indirect)
        saved.push_back(EBP);
    if (hasType(records, {ISSE, MIX})) {
        saved.push_back(R12);
        saved.push_back(R13);
    }
    prologue(false);
    if (indirect) {
        emit.load32(NIBBLE_SLOT_PREDICT, layout.nibbleContext());
        emit.andImm32(NIBBLE_SLOT_PREDICT, 15);
    }
    if (hasType(records, {ICM, ISSE})) {
        // Two versions of the prediction: at the start of a byte and after
        // its first nibble the buckets are looked up, at the other bits not.
        // One test here spares every ICM and ISSE its own.
        CodeEmitter::Label atBucketStart, predicted;
        emit.load32(EAX, layout.partialByte());
        emit.cmpImm32(EAX, 1);
        emit.jumpIf(EQUAL, atBucketStart);
        emit.andImm32(EAX, 240);
        emit.cmpImm32(EAX, 16);
        emit.jumpIf(EQUAL, atBucketStart);
        predictComponents(records, false);
        emit.jump(predicted);
        emit.bind(atBucketStart);
        prefetchBuckets(records);
        predictComponents(records, true);
        emit.bind(predicted);
    } else {
        predictComponents(records, false);
    }
    // The model's prediction is the last component's; a block without
    // components is stored and never predicted, but gets squash(0) rather
    // than a read before outputs.
    if (records.empty())
        emit.movImm32(EAX, 0);
    else
        emit.load32(EAX, layout.output(static_cast<int>(records.size()) - 1));
    emit.addImm32(EAX, 2048);
    emit.loadZeroExtended16(EAX, layout.squashAt(EAX));
    epilogue();

    emit.patchU32(updateJump, static_cast<uint32_t>(emit.position() - kPredictEntry));
    saved.clear();
    if (hasType(records, {ICM, MATCH, ISSE}))
        saved.push_back(EBX);
    saved.push_back(EBP);
    if (hasType(records, {CM, ICM, MATCH, MIX2, MIX, ISSE, SSE})) {
        saved.push_back(R12);
        saved.push_back(R13);
        saved.push_back(R14);
        saved.push_back(R15);
    }
    prologue(true);
    if (indirect) {
        emit.load32(NIBBLE_SLOT_UPDATE, layout.nibbleContext());
        emit.andImm32(NIBBLE_SLOT_UPDATE, 15);
    }
    prefetchNextBit(records);
    prefetchNextNibbleBuckets(records);
    updateComponents(records);
    epilogue();
}

void PredictorCodeGenerator::predictComponents(const std::vector<ComponentRecord>& records, bool atBucketStart)
{
    prefetchRows(records);
    for (const ComponentRecord& r : records) {
        switch (r.bytes[0]) {
        case CONST:
            break;
        case CM:
            predictCm(r);
            break;
        case ICM:
        case ISSE:
            predictIndirect(r, atBucketStart);
            break;
        case MATCH:
            predictMatch(r);
            break;
        case AVG:
            predictAvg(r);
            break;
        case MIX2:
            predictMix2(r);
            break;
        case MIX:
            predictMix(r);
            break;
        case SSE:
            predictSse(r);
            break;
        default:
            reportError("invalid TESK component");
        }
    }
}

void PredictorCodeGenerator::updateComponents(const std::vector<ComponentRecord>& records)
{
    for (const ComponentRecord& r : records) {
        switch (r.bytes[0]) {
        case CONST:
        case AVG:
            break;
        case CM:
        case SSE:
            updateCell(r);
            break;
        case ICM:
            updateIcm(r);
            break;
        case MATCH:
            updateMatch(r);
            break;
        case MIX2:
            updateMix2(r);
            break;
        case MIX:
            updateMix(r);
            break;
        case ISSE:
            updateIsse(r);
            break;
        default:
            reportError("invalid TESK component");
        }
    }
}

// Saves the callee-saved registers the function uses; rsi and rdi are the
// caller's to save.
void PredictorCodeGenerator::prologue(bool update)
{
    for (int reg : saved)
        emit.push(reg);
    if (update)
        emit.mov32(EBP, ESI);
    if (std::find(saved.begin(), saved.end(), R12) == saved.end())
        return;
    if (update) {
        emit.movImm32(R12, 524287);
        emit.movImm32(R13, static_cast<uint32_t>(-524288));
        emit.mov32(R14, EBP);
        emit.shl32(R14, 15);
        emit.sub32(R14, EBP);
        emit.lea64(R15, at(EDI, EBP, 1));
    } else {
        emit.movImm32(R12, 2047);
        emit.movImm32(R13, static_cast<uint32_t>(-2048));
    }
}

void PredictorCodeGenerator::epilogue()
{
    for (auto reg = saved.rbegin(); reg != saved.rend(); ++reg)
        emit.pop(*reg);
    emit.ret();
}

void PredictorCodeGenerator::clamp(int reg, int32_t low, int32_t high, int scratch)
{
    emit.movImm32(scratch, static_cast<uint32_t>(high));
    emit.cmp32(reg, scratch);
    emit.cmov32(GREATER, reg, scratch);
    emit.movImm32(scratch, static_cast<uint32_t>(low));
    emit.cmp32(reg, scratch);
    emit.cmov32(LESS, reg, scratch);
}

void PredictorCodeGenerator::clampToRegisters(int reg)
{
    emit.cmp32(reg, R12);
    emit.cmov32(GREATER, reg, R12);
    emit.cmp32(reg, R13);
    emit.cmov32(LESS, reg, R13);
}

void PredictorCodeGenerator::storeStretched(int i)
{
    emit.loadSignExtended16(EAX, layout.stretchAt(EAX));
    emit.store32(layout.output(i), EAX);
}

void PredictorCodeGenerator::target(int reg)
{
    emit.mov32(reg, R14);
}

void PredictorCodeGenerator::ownError(int i)
{
    emit.loadSignExtended32To64(EAX, layout.output(i));
    Mem squashed = layout.squashAt(EAX);
    squashed.disp += 2 * 2048;
    emit.loadZeroExtended16(EAX, squashed);
    target(ECX);
    emit.sub32(ECX, EAX);
}

// Tables beyond this size miss the caches on most lookups.
constexpr uint64_t kLargeTableBytes = 64 * 1024;

bool PredictorCodeGenerator::isLargeBucketTable(const ComponentRecord& r) const
{
    return (r.bytes[0] == ICM || r.bytes[0] == ISSE) && predictor.components[r.index].bytes.size() > kLargeTableBytes;
}

// Every component's code waits for its own table lookup; asking for all the
// lines of this bit up front lets the misses overlap instead of queueing.
// Only the loads are started: nothing is read or written here.
void PredictorCodeGenerator::prefetchBuckets(const std::vector<ComponentRecord>& records)
{
    for (const ComponentRecord& r : records) {
        const int i = r.index;
        const Component& component = predictor.components[i];
        if (isLargeBucketTable(r)) {
            emit.load32(EAX, layout.partialByte());
            emit.shl32(EAX, 4);
            emit.add32(EAX, layout.hash(i));
            emit.shl32(EAX, 4);
            emit.andImm32(EAX, static_cast<uint32_t>(component.bytes.size() - 16));
            emit.load64(ESI, layout.bytesData(i));
            emit.prefetch(at(ESI, EAX, 1));
        } else if (r.bytes[0] == MATCH && component.cells.size() * 4 > kLargeTableBytes) {
            emit.load32(EAX, layout.hash(i));
            emit.andImm32(EAX, mask32(component.cells.size()));
            emit.load64(ESI, layout.cellsData(i));
            emit.prefetch(at(ESI, EAX, 4));
        }
    }
}

void PredictorCodeGenerator::prefetchRows(const std::vector<ComponentRecord>& records)
{
    for (const ComponentRecord& r : records) {
        const int i = r.index;
        const Component& component = predictor.components[i];
        if (r.bytes[0] == MIX && component.cells.size() * 4 > kLargeTableBytes) {
            emit.load32(ECX, layout.partialByte());
            prefetchMixRow(r);
        } else if (r.bytes[0] == SSE && component.cells.size() * 4 > kLargeTableBytes) {
            emit.load32(ECX, layout.partialByte());
            prefetchSseRow(r);
        } else if (r.bytes[0] == CM && component.cells.size() * 4 > kLargeTableBytes) {
            emit.load32(EAX, layout.hash(i));
            emit.xor32(EAX, layout.nibbleContext());
            emit.andImm32(EAX, mask32(component.cells.size()));
            emit.load64(ESI, layout.cellsData(i));
            emit.prefetch(at(ESI, EAX, 4));
        } else if (r.bytes[0] == MIX2 && component.weights16.size() * 2 > kLargeTableBytes) {
            emit.load32(EAX, layout.partialByte());
            emit.andImm32(EAX, r.bytes[5]);
            emit.add32(EAX, layout.hash(i));
            emit.andImm32(EAX, mask32(component.aux));
            emit.load64(ESI, layout.weightsData(i));
            emit.prefetch(at(ESI, EAX, 2));
        }
    }
}

// The row a MIX reads for the partial byte in ecx.
void PredictorCodeGenerator::prefetchMixRow(const ComponentRecord& r)
{
    const int i = r.index;
    const int m = r.bytes[3];
    emit.mov32(EAX, ECX);
    emit.andImm32(EAX, r.bytes[5]);
    emit.add32(EAX, layout.hash(i));
    emit.andImm32(EAX, mask32(predictor.components[i].aux));
    emit.imulImm32To64(EAX, EAX, static_cast<uint32_t>(4 * m));
    emit.load64(ESI, layout.cellsData(i));
    emit.prefetch(at(ESI, EAX, 1));
    emit.prefetch(at(ESI, EAX, 1, 4 * m - 1));
}

// The row of 32 cells an SSE reads for the partial byte in ecx.
void PredictorCodeGenerator::prefetchSseRow(const ComponentRecord& r)
{
    const int i = r.index;
    emit.load32(EAX, layout.hash(i));
    emit.add32(EAX, ECX);
    emit.andImm32(EAX, mask32(predictor.components[i].cells.size() / 32));
    emit.shl64(EAX, 7);
    emit.load64(ESI, layout.cellsData(i));
    emit.prefetch(at(ESI, EAX, 1));
    emit.prefetch(at(ESI, EAX, 1, 64));
}

// The bit is known when the update starts: the rows that the next bit's
// MIX and SSE components will read are asked for before the training, whose
// work hides their latency. After a byte's last bit the hash changes and
// the lines are of no use, but harmless.
void PredictorCodeGenerator::prefetchNextBit(const std::vector<ComponentRecord>& records)
{
    for (const ComponentRecord& r : records) {
        const Component& component = predictor.components[r.index];
        const bool large = component.cells.size() * 4 > kLargeTableBytes;
        if (large && (r.bytes[0] == MIX || r.bytes[0] == SSE)) {
            emit.load32(ECX, layout.partialByte());
            emit.add32(ECX, ECX);
            emit.add32(ECX, EBP);
            if (r.bytes[0] == MIX)
                prefetchMixRow(r);
            else
                prefetchSseRow(r);
        }
    }
}

// A byte's second nibble looks its buckets up two bits from the third
// bit's update, when the partial byte has only two possible values left:
// asking for the lines of both here gives their misses a whole bit to
// resolve instead of stalling the lookup.
void PredictorCodeGenerator::prefetchNextNibbleBuckets(const std::vector<ComponentRecord>& records)
{
    bool any = false;
    for (const ComponentRecord& r : records)
        any = any || isLargeBucketTable(r);
    if (!any)
        return;
    CodeEmitter::Label notThirdBit;
    emit.load32(EAX, layout.partialByte());
    emit.mov32(ECX, EAX);
    emit.subImm32(ECX, 4);
    emit.cmpImm32(ECX, 3);
    emit.jumpIf(ABOVE, notThirdBit); // partialByte outside 4..7
    // eax = 16 * the partial byte after this bit and a 0 bit.
    emit.add32(EAX, EAX);
    emit.add32(EAX, EBP);
    emit.shl32(EAX, 5);
    for (const ComponentRecord& r : records) {
        if (!isLargeBucketTable(r))
            continue;
        const Component& component = predictor.components[r.index];
        const uint32_t mask = static_cast<uint32_t>(component.bytes.size() - 16);
        emit.mov32(ECX, EAX);
        emit.add32(ECX, layout.hash(r.index));
        emit.shl32(ECX, 4);
        emit.mov32(EDX, ECX);
        emit.andImm32(ECX, mask);
        emit.addImm32(EDX, 256); // the partial byte one higher
        emit.andImm32(EDX, mask);
        emit.load64(ESI, layout.bytesData(r.index));
        emit.prefetch(at(ESI, ECX, 1));
        emit.prefetch(at(ESI, EDX, 1));
    }
    emit.bind(notThirdBit);
}

// ---- prediction ----

void PredictorCodeGenerator::predictCm(const ComponentRecord& r)
{
    const int i = r.index;
    emit.load32(EAX, layout.hash(i));
    emit.xor32(EAX, layout.nibbleContext());
    emit.andImm32(EAX, mask32(predictor.components[i].cells.size()));
    // Stored whole, as the update loads it: a narrower store would not
    // forward to that load.
    emit.store64(layout.context(i), EAX);
    emit.load64(ESI, layout.cellsData(i));
    emit.load32(EAX, at(ESI, EAX, 4));
    emit.shr32(EAX, 17);
    storeStretched(i);
}

void PredictorCodeGenerator::predictIndirect(const ComponentRecord& r, bool atBucketStart)
{
    const int i = r.index;
    const Component& component = predictor.components[i];
    CodeEmitter::Label found, keepFirst, chosen;

    emit.load64(ESI, layout.bytesData(i));
    if (!atBucketStart) {
        emit.load32(EAX, layout.aux(i));
        indirectOutput(r);
        return;
    }
    emit.load32(ECX, layout.partialByte());
    emit.shl32(ECX, 4);
    emit.add32(ECX, layout.hash(i));
    emit.mov32(EDX, ECX);
    // The processor takes the count modulo 32, as findBucket does.
    emit.shr32(EDX, static_cast<uint8_t>(r.bytes[1] + 2));
    emit.andImm32(EDX, 255);
    emit.mov32(EAX, ECX);
    emit.shl32(EAX, 4);
    emit.andImm32(EAX, static_cast<uint32_t>(component.bytes.size() - 16));
    emit.mov32(ECX, EAX); // the first candidate
    emit.cmp8(at(ESI, EAX, 1), EDX);
    emit.jumpIf(EQUAL, found);
    emit.xorImm32(EAX, 16);
    emit.cmp8(at(ESI, EAX, 1), EDX);
    emit.jumpIf(EQUAL, found);
    emit.xorImm32(EAX, 48);
    emit.cmp8(at(ESI, EAX, 1), EDX);
    emit.jumpIf(EQUAL, found);

    // Three misses: replace the candidate with the lowest priority byte.
    emit.loadZeroExtended8(R8, at(ESI, ECX, 1, 1));
    emit.xorImm32(EAX, 32);
    emit.xorImm32(EAX, 16);
    emit.loadZeroExtended8(R9, at(ESI, EAX, 1, 1));
    emit.xorImm32(EAX, 48);
    emit.loadZeroExtended8(R10, at(ESI, EAX, 1, 1)); // eax: the third
    emit.cmp32(R9, R10);
    emit.jumpShortIf(ABOVE_EQUAL, keepFirst);
    emit.mov32(EAX, ECX);
    emit.xorImm32(EAX, 16);
    emit.bind(keepFirst);
    emit.cmp32(R8, R9);
    emit.jumpShortIf(ABOVE, chosen);
    emit.cmp32(R8, R10);
    emit.jumpShortIf(ABOVE, chosen);
    emit.mov32(EAX, ECX);
    emit.bind(chosen);
    emit.store32(at(ESI, EAX, 1), EDX); // the check byte and three zeros
    emit.storeImm32(at(ESI, EAX, 1, 4), 0);
    emit.storeImm32(at(ESI, EAX, 1, 8), 0);
    emit.storeImm32(at(ESI, EAX, 1, 12), 0);

    emit.bind(found);
    emit.store32(layout.aux(i), EAX);
    indirectOutput(r);
}

// From the bucket start in eax (and the table in rsi): the state of the
// nibble's slot into context, and the component's output.
void PredictorCodeGenerator::indirectOutput(const ComponentRecord& r)
{
    const int i = r.index;
    emit.add32(EAX, NIBBLE_SLOT_PREDICT);
    emit.loadZeroExtended8(EDX, at(ESI, EAX, 1));
    emit.store32(layout.context(i), EDX);
    emit.load64(ESI, layout.cellsData(i));
    if (r.bytes[0] == ICM) {
        emit.load32(EAX, at(ESI, EDX, 4));
        emit.shr32(EAX, 8);
        storeStretched(i);
    } else {
        emit.load32(EAX, layout.output(r.bytes[2]));
        emit.imul32(EAX, at(ESI, EDX, 8));
        emit.load32(ECX, at(ESI, EDX, 8, 4));
        emit.shl32(ECX, 6);
        emit.add32(EAX, ECX);
        emit.sar32(EAX, 16);
        clampToRegisters(EAX);
        emit.store32(layout.output(i), EAX);
    }
}

void PredictorCodeGenerator::predictMatch(const ComponentRecord& r)
{
    const int i = r.index;
    CodeEmitter::Label noMatch, done;
    emit.load64(ESI, layout.bytesData(i));
    emit.load32(EAX, layout.length(i));
    emit.test32(EAX, EAX);
    emit.jumpIf(EQUAL, noMatch);
    emit.movImm32(ECX, 7);
    emit.sub32(ECX, layout.context(i));
    emit.load32(EAX, layout.limit(i));
    emit.sub32(EAX, layout.offset(i));
    emit.andImm32(EAX, mask32(predictor.components[i].bytes.size()));
    emit.loadZeroExtended8(EAX, at(ESI, EAX, 1));
    emit.shr32ByCl(EAX);
    emit.andImm32(EAX, 1);
    emit.store32(layout.aux(i), EAX);
    emit.load32(EDX, layout.length(i));
    emit.load32(EDX, layout.recipAt(EDX));
    emit.mov32(ECX, EDX);
    emit.neg32(ECX);
    emit.test32(EAX, EAX);
    emit.cmov32(NOT_EQUAL, EDX, ECX);
    emit.andImm32(EDX, 32767);
    emit.loadSignExtended16(EAX, layout.stretchAt(EDX));
    emit.jumpShort(done);
    emit.bind(noMatch);
    emit.movImm32(EAX, 0);
    emit.bind(done);
    emit.store32(layout.output(i), EAX);
}

void PredictorCodeGenerator::predictAvg(const ComponentRecord& r)
{
    const int i = r.index;
    emit.load32(EAX, layout.output(r.bytes[1]));
    emit.sub32(EAX, layout.output(r.bytes[2]));
    emit.imulImm32(EAX, EAX, r.bytes[3]);
    emit.sar32(EAX, 8);
    emit.add32(EAX, layout.output(r.bytes[2]));
    emit.store32(layout.output(i), EAX);
}

void PredictorCodeGenerator::predictMix2(const ComponentRecord& r)
{
    const int i = r.index;
    emit.load32(EAX, layout.partialByte());
    emit.andImm32(EAX, r.bytes[5]);
    emit.add32(EAX, layout.hash(i));
    emit.andImm32(EAX, mask32(predictor.components[i].aux));
    emit.store32(layout.context(i), EAX);
    emit.load64(ESI, layout.weightsData(i));
    emit.loadZeroExtended16(EAX, at(ESI, EAX, 2));
    emit.load32(ECX, layout.output(r.bytes[2]));
    emit.sub32(ECX, layout.output(r.bytes[3]));
    emit.imul32(ECX, EAX);
    emit.load32(EDX, layout.output(r.bytes[3]));
    emit.shl32(EDX, 16);
    emit.add32(ECX, EDX);
    emit.sar32(ECX, 16);
    emit.store32(layout.output(i), ECX);
}

void PredictorCodeGenerator::predictMix(const ComponentRecord& r)
{
    const int i = r.index;
    const int j = r.bytes[2];
    const int m = r.bytes[3];
    emit.load32(EAX, layout.partialByte());
    emit.andImm32(EAX, r.bytes[5]);
    emit.add32(EAX, layout.hash(i));
    emit.andImm32(EAX, mask32(predictor.components[i].aux));
    // m weights per context: the first index can pass 2^32 for large tables.
    emit.imulImm32To64(EAX, EAX, static_cast<uint32_t>(m));
    emit.store64(layout.context(i), EAX);
    emit.load64(ESI, layout.cellsData(i));
    emit.lea64(ESI, at(ESI, EAX, 4));

    // Eight inputs at a time in 16-bit lanes (every output fits in one).
    // Each input is read alone: the outputs were just stored one by one, and
    // a wide load across several pending stores waits for all of them to
    // reach the cache. Lanes past the group's inputs stay 0, so the weights
    // read there from slack or the next row add nothing.
    for (int group = 0; group * 8 < m; ++group) {
        const int inputs = m - group * 8 < 8 ? m - group * 8 : 8;
        emit.movdquLoad(1, at(ESI, group * 32));
        if (inputs > 4)
            emit.movdquLoad(2, at(ESI, group * 32 + 16));
        emit.psradImm(1, 8);
        emit.psradImm(2, 8);
        emit.packssdw(1, 2);
        emit.pxor(3, 3);
        for (int t = 0; t < inputs; ++t)
            emit.pinsrwLoad(3, layout.output(j + group * 8 + t), static_cast<uint8_t>(t));
        emit.pmaddwd(1, 3);
        if (group == 0)
            emit.movdqa(0, 1);
        else
            emit.paddd(0, 1);
    }
    emit.movdqa(1, 0);
    emit.psrldqImm(1, 8);
    emit.paddd(0, 1);
    emit.movdqa(1, 0);
    emit.psrldqImm(1, 4);
    emit.paddd(0, 1);
    emit.movdToReg(EAX, 0);
    emit.sar32(EAX, 8);
    clampToRegisters(EAX);
    emit.store32(layout.output(i), EAX);
}

void PredictorCodeGenerator::predictSse(const ComponentRecord& r)
{
    const int i = r.index;
    emit.load32(ECX, layout.hash(i));
    emit.add32(ECX, layout.partialByte());
    emit.andImm32(ECX, mask32(predictor.components[i].cells.size() / 32));
    emit.shl64(ECX, 5);
    emit.load32(EAX, layout.output(r.bytes[2]));
    emit.addImm32(EAX, 992);
    clamp(EAX, 0, 1983, EDX);
    emit.mov32(EDX, EAX);
    emit.andImm32(EDX, 63);
    emit.shr32(EAX, 6);
    emit.add64(ECX, EAX);
    emit.load64(ESI, layout.cellsData(i));
    emit.load32(EAX, at(ESI, ECX, 4));
    emit.load32(EBX, at(ESI, ECX, 4, 4));
    // The nearer cell is trained: c + 1 when w >= 32.
    emit.store64(layout.context(i), ECX);
    emit.cmpImm32(EDX, 32);
    emit.sbbImm8To64(layout.context(i), -1);
    emit.shr32(EAX, 10);
    emit.shr32(EBX, 10);
    emit.sub32(EBX, EAX);
    emit.imul32(EBX, EDX);
    emit.shl32(EAX, 6);
    emit.add32(EAX, EBX);
    emit.shr32(EAX, 13);
    storeStretched(i);
}

// ---- update ----

void PredictorCodeGenerator::updateCell(const ComponentRecord& r)
{
    const int i = r.index;
    emit.load64(EAX, layout.context(i));
    emit.load64(ESI, layout.cellsData(i));
    emit.lea64(ESI, at(ESI, EAX, 4));
    emit.load32(EAX, at(ESI));
    emit.mov32(EDX, EAX);
    emit.andImm32(EDX, 1023);
    target(ECX);
    emit.shr32(EAX, 17);
    emit.sub32(ECX, EAX);
    emit.imul32(ECX, layout.adaptRateAt(EDX)); // wraps modulo 2^32
    emit.andImm32(ECX, 0xFFFFFC00u);
    // The carry of count < limit adds the count's step.
    emit.cmpImm32(EDX, static_cast<uint32_t>(predictor.components[i].limit));
    emit.adcTo32(at(ESI), ECX);
}

void PredictorCodeGenerator::advanceState(int i)
{
    emit.load32(EAX, layout.aux(i));
    emit.add32(EAX, NIBBLE_SLOT_UPDATE);
    emit.load64(ESI, layout.bytesData(i));
    emit.loadZeroExtended8(EDX, at(ESI, EAX, 1));
    // r15 is the predictor plus y: the entry's byte y is the successor.
    Mem successor = layout.bitHistoryAt(EDX);
    successor.base = R15;
    successor.scale = 4;
    emit.loadZeroExtended8(EBX, successor);
    emit.store8(at(ESI, EAX, 1), EBX);
}

void PredictorCodeGenerator::updateIcm(const ComponentRecord& r)
{
    const int i = r.index;
    advanceState(i);
    emit.load64(ESI, layout.cellsData(i));
    emit.load32(EAX, at(ESI, EDX, 4));
    emit.shr32(EAX, 8);
    target(ECX);
    emit.sub32(ECX, EAX);
    emit.sar32(ECX, 2);
    emit.addTo32(at(ESI, EDX, 4), ECX);
}

void PredictorCodeGenerator::updateIsse(const ComponentRecord& r)
{
    const int i = r.index;
    ownError(i);
    advanceState(i); // edx: the state before its replacement
    emit.load64(ESI, layout.cellsData(i));
    emit.load32(EAX, layout.output(r.bytes[2]));
    emit.imul32(EAX, ECX);
    emit.addImm32(EAX, 4096);
    emit.sar32(EAX, 13);
    emit.add32(EAX, at(ESI, EDX, 8));
    clampToRegisters(EAX);
    emit.store32(at(ESI, EDX, 8), EAX);
    emit.mov32(EAX, ECX);
    emit.addImm32(EAX, 16);
    emit.sar32(EAX, 5);
    emit.add32(EAX, at(ESI, EDX, 8, 4));
    clampToRegisters(EAX);
    emit.store32(at(ESI, EDX, 8, 4), EAX);
}

void PredictorCodeGenerator::updateMatch(const ComponentRecord& r)
{
    const int i = r.index;
    const uint32_t bufferMask = mask32(predictor.components[i].bytes.size());
    const uint32_t indexMask = mask32(predictor.components[i].cells.size());
    CodeEmitter::Label stillMatching, byteDone, grow, storeIndex, verify, verified;

    emit.load64(ESI, layout.bytesData(i));
    emit.load64(EBX, layout.cellsData(i));
    emit.load32(EAX, layout.aux(i));
    emit.cmp32(EAX, EBP);
    emit.jumpShortIf(EQUAL, stillMatching);
    emit.storeImm32(layout.length(i), 0);
    emit.bind(stillMatching);

    // The current byte is assembled in the buffer bit by bit.
    emit.load32(EAX, layout.limit(i));
    emit.loadZeroExtended8(ECX, at(ESI, EAX, 1));
    emit.add32(ECX, ECX);
    emit.add32(ECX, EBP);
    emit.store8(at(ESI, EAX, 1), ECX);
    emit.load32(ECX, layout.context(i));
    emit.inc32(ECX);
    emit.andImm32(ECX, 7);
    emit.store32(layout.context(i), ECX);
    emit.jumpIf(NOT_EQUAL, byteDone);

    emit.addImm32(EAX, 1);
    emit.andImm32(EAX, bufferMask);
    emit.store32(layout.limit(i), EAX);
    emit.load32(EDX, layout.length(i));
    emit.test32(EDX, EDX);
    emit.jumpIf(NOT_EQUAL, grow);

    // No match: look up where this context was last followed, and count
    // the bytes that agree going backwards.
    emit.load32(ECX, layout.hash(i));
    emit.andImm32(ECX, indexMask);
    emit.mov32(EDX, EAX);
    emit.sub32(EDX, at(EBX, ECX, 4));
    emit.store32(layout.offset(i), EDX);
    emit.testImm32(EDX, bufferMask);
    emit.jumpIf(EQUAL, storeIndex);
    emit.movImm32(R8, 0);
    emit.bind(verify);
    emit.cmpImm32(R8, 255);
    emit.jumpShortIf(ABOVE_EQUAL, verified);
    emit.mov32(R9, EAX);
    emit.sub32(R9, R8);
    emit.dec32(R9);
    emit.andImm32(R9, bufferMask);
    emit.mov32(R10, R9);
    emit.sub32(R10, EDX);
    emit.andImm32(R10, bufferMask);
    emit.loadZeroExtended8(ECX, at(ESI, R9, 1));
    emit.cmp8(at(ESI, R10, 1), ECX);
    emit.jumpShortIf(NOT_EQUAL, verified);
    emit.inc32(R8);
    emit.jumpShort(verify);
    emit.bind(verified);
    emit.store32(layout.length(i), R8);
    emit.jumpShort(storeIndex);

    emit.bind(grow);
    emit.cmpImm32(EDX, 255);
    emit.adcImm32(EDX, 0);
    emit.store32(layout.length(i), EDX);

    emit.bind(storeIndex);
    emit.load32(ECX, layout.hash(i));
    emit.andImm32(ECX, indexMask);
    emit.store32(at(EBX, ECX, 4), EAX);
    emit.bind(byteDone);
}

void PredictorCodeGenerator::updateMix2(const ComponentRecord& r)
{
    const int i = r.index;
    ownError(i);
    emit.imulImm32(ECX, ECX, r.bytes[4]);
    emit.sar32(ECX, 5);
    emit.load32(EAX, layout.context(i));
    emit.load64(ESI, layout.weightsData(i));
    emit.lea64(ESI, at(ESI, EAX, 2));
    emit.load32(EAX, layout.output(r.bytes[2]));
    emit.sub32(EAX, layout.output(r.bytes[3]));
    emit.imul32(EAX, ECX);
    emit.addImm32(EAX, 4096);
    emit.sar32(EAX, 13);
    emit.loadZeroExtended16(EDX, at(ESI));
    emit.add32(EAX, EDX);
    clamp(EAX, 0, 65535, EDX);
    emit.store16(at(ESI), EAX);
}

void PredictorCodeGenerator::updateMix(const ComponentRecord& r)
{
    const int i = r.index;
    const int j = r.bytes[2];
    const int m = r.bytes[3];
    ownError(i);
    emit.imulImm32(ECX, ECX, r.bytes[4]);
    emit.sar32(ECX, 4);
    emit.load64(EAX, layout.context(i));
    emit.load64(ESI, layout.cellsData(i));
    emit.lea64(ESI, at(ESI, EAX, 4));

    // Four weights at a time. SSE2 multiplies only 16-bit lanes, so the
    // products outputs * e are formed from e's low 15 bits and the rest:
    // o * e = ((o * (e >> 15)) << 15) + o * (e & 32767), each part exact in
    // pmaddwd since the outputs sign-extend into their lanes' high halves.
    const int groups = m / 4;
    if (groups > 0) {
        emit.mov32(EAX, ECX);
        emit.andImm32(EAX, 32767);
        emit.movdFromReg(6, EAX);
        emit.broadcastLane0(6, 6);
        emit.mov32(EAX, ECX);
        emit.sar32(EAX, 15);
        emit.andImm32(EAX, 65535);
        emit.movdFromReg(7, EAX);
        emit.broadcastLane0(7, 7);
        emit.movImm32(EAX, 4096);
        emit.movdFromReg(5, EAX);
        emit.broadcastLane0(5, 5);
        emit.movdFromReg(8, R12);
        emit.broadcastLane0(8, 8);
        emit.cvtdq2ps(8, 8);
        emit.movdFromReg(9, R13);
        emit.broadcastLane0(9, 9);
        emit.cvtdq2ps(9, 9);
    }
    for (int g = 0; g < groups; ++g) {
        emit.movdquLoad(0, layout.output(j + 4 * g));
        emit.movdqa(1, 0);
        emit.pmaddwd(1, 6);
        emit.pmaddwd(0, 7);
        emit.psllImm(0, 15);
        emit.paddd(0, 1);
        emit.paddd(0, 5);
        emit.psradImm(0, 13);
        emit.movdquLoad(2, at(ESI, 16 * g));
        emit.paddd(2, 0);
        // Clamped as floats, which SSE2 orders four at a time: a weight
        // (below 2^19 in size) plus its step (below 2^18) is an integer
        // well inside a float's 24 exact bits, so nothing is rounded.
        emit.cvtdq2ps(2, 2);
        emit.minps(2, 8);
        emit.maxps(2, 9);
        emit.cvttps2dq(2, 2);
        emit.movdquStore(at(ESI, 16 * g), 2);
    }
    for (int t = 4 * groups; t < m; ++t) {
        emit.load32(EAX, layout.output(j + t));
        emit.imul32(EAX, ECX);
        emit.addImm32(EAX, 4096);
        emit.sar32(EAX, 13);
        emit.add32(EAX, at(ESI, 4 * t));
        clampToRegisters(EAX);
        emit.store32(at(ESI, 4 * t), EAX);
    }
}

} // namespace

int emitPredictorCode(const Predictor& predictor, uint8_t* buffer, int64_t capacity)
{
    CodeEmitter emit(buffer, capacity);
    PredictorCodeGenerator generator(predictor, emit);
    generator.generate();
    if (!emit.jumpsFit())
        reportError("predictor JIT failed");
    return static_cast<int>(emit.position());
}

bool Predictor::codeGenerationAvailable()
{
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

int Predictor::compileToX86()
{
    // Code in use lies in a block that is executable and no longer
    // writable; writing it again would fault. A fresh block takes the new
    // translation instead and replaces the old one.
    if (code != nullptr && code == codeMemory.data() && codeMemory.executable()) {
        buildCode();
        return codeSize;
    }
    return emitPredictorCode(*this, code, code == nullptr ? 0 : codeSize);
}

} // namespace libtesk
