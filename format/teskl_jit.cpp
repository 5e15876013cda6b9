// TESKL programs translated to x86-64 code: the TESKL registers live in
// processor registers (a edx, b esi, c edi, d ebp, f ebx; H r12, output
// buffer r13, R r14, M r15), every address and mask is a constant, dead
// instructions are dropped and comparisons feed conditional jumps directly.
#include <vector>

#include "format/generated_code.h"
#include "format/x86_assembler.h"
#include "format/teskl_machine.h"

namespace libtesk {

namespace {

using namespace x86;

constexpr int R12 = 12, R13 = 13, R14 = 14, R15 = 15;

// What the generated function returns besides the program's own 1 (halt)
// and 0 (undefined opcode): a flush raised an error.
constexpr int kFlushFailed = 2;

// TESKL registers a, b, c, d by operand column 0..3.
constexpr int kRegister[4] = {EDX, ESI, EDI, EBP};

bool isUndefined(int op)
{
    if (op >= 120 && op < 128)
        return true;
    if (op >= 240 && op < 255)
        return true;
    if (op < 64)
        return op == 0 || (op & 7) == 5 || (op & 7) == 6 || op == 58 || op == 61 || op == 62;
    return false;
}

int instructionLength(int op)
{
    if (op == 255)
        return 3;
    return (op & 7) == 7 && op < 240 ? 2 : 1;
}

bool isComparison(int op) { return op >= 216 && op < 240; }
bool isConditionalJump(int op) { return op == 39 || op == 47; }

// Marks of the per-instruction table.
constexpr int kFallThrough = 1;
constexpr int kJumpTarget = 2;

class TesklCompiler {
public:
    TesklCompiler(TesklMachine& m, uint8_t* buffer, int64_t capacity)
        : m(m), n(m.codeEnd - m.codeBegin), e(buffer, capacity)
    {
    }

    int compile();

private:
    int byteAt(int i) const { return m.header[m.codeBegin + i]; }
    // Where control goes for a target outside the program: the final 0.
    int clampTarget(int t) const { return t < 0 || t >= n ? n - 1 : t; }
    int jumpTarget(int i) const
    {
        const int op = byteAt(i);
        if (op == 255)
            return clampTarget(byteAt(i + 1) + 256 * byteAt(i + 2));
        return clampTarget(i + 2 + static_cast<int8_t>(byteAt(i + 1)));
    }
    bool hasFallThrough(int op) const { return !(op == 56 || op == 63 || op == 255 || isUndefined(op)); }

    void markReachable();
    void findFusions();
    bool flagNeededFrom(int start);
    void emitFixedPart();
    void emitProgram();
    void emitInstruction(int i);

    // Memory operands of the current b, c or d.
    Mem byteOperand(int reg);
    Mem wordOperand();
    // The source operand of column col into a register; returns it.
    int loadSource(int col, int i, int scratch);
    void emitStoreToDestination(int row, int valueReg);
    void movImm64(int reg, uint64_t value);

    TesklMachine& m;
    const int n;
    CodeEmitter e;
    std::vector<int> marks;
    std::vector<int> fallPredecessor; // -1 none, -2 several
    std::vector<uint8_t> fusedJump;   // 0, or the comparison row 11..13
    std::vector<uint8_t> dropSet;     // comparison whose set of f is left out
    enum : uint8_t { kUnknown, kOnWalk, kNeeded, kNotNeeded };
    std::vector<uint8_t> flagNeeded;  // by index, the answer of a walk from it
    std::vector<CodeEmitter::Label> labels;
    std::vector<bool> emitted;
    std::vector<int64_t> codeOffset;
    int64_t outputPosition = 0;
    CodeEmitter::Label exitLabel, outputLabel, entryLabel, flushLabel, flushFailedLabel;
};

void TesklCompiler::markReachable()
{
    marks.assign(n, 0);
    fallPredecessor.assign(n, -1);
    std::vector<int> work;
    auto mark = [&](int i, int bit) {
        if (marks[i] == 0)
            work.push_back(i);
        marks[i] |= bit;
    };
    mark(0, kJumpTarget);
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        const int op = byteAt(i);
        if (hasFallThrough(op)) {
            const int next = clampTarget(i + instructionLength(op));
            if (fallPredecessor[next] == -1)
                fallPredecessor[next] = i;
            else if (fallPredecessor[next] != i)
                fallPredecessor[next] = -2;
            mark(next, kFallThrough);
        }
        if (op == 56)
            mark(0, kJumpTarget);
        if (op == 39 || op == 47 || op == 63 || op == 255)
            mark(jumpTarget(i), kJumpTarget);
    }
}

// Whether f, as the comparison leaves it, can still be read starting at
// start: the next comparison overwrites it; a run ends at halt with f kept.
// Every index has one successor on such a walk, so each answer holds for
// every index the walk passed and is kept: all the walks of a program
// together take time linear in its length, a hostile header included.
bool TesklCompiler::flagNeededFrom(int start)
{
    std::vector<int> path;
    bool needed = false;
    for (int i = start;;) {
        if (i < 0 || i >= n)
            break;
        if (flagNeeded[i] == kOnWalk)
            break; // a loop that never reads f
        if (flagNeeded[i] != kUnknown) {
            needed = flagNeeded[i] == kNeeded;
            break;
        }
        const int op = byteAt(i);
        if (isComparison(op) || isUndefined(op))
            break;
        if (isConditionalJump(op)) {
            needed = true;
            break;
        }
        flagNeeded[i] = kOnWalk;
        path.push_back(i);
        if (op == 56)
            i = 0;
        else if (op == 63 || op == 255)
            i = jumpTarget(i);
        else
            i = i + instructionLength(op);
    }
    for (int i : path)
        flagNeeded[i] = needed ? kNeeded : kNotNeeded;
    return needed;
}

void TesklCompiler::findFusions()
{
    fusedJump.assign(n, 0);
    dropSet.assign(n, 0);
    flagNeeded.assign(n, kUnknown);
    for (int i = 0; i < n; ++i) {
        const int op = byteAt(i);
        if (marks[i] == 0 || !isComparison(op))
            continue;
        const int length = instructionLength(op);
        const int j = i + length;
        if (j >= n || !isConditionalJump(byteAt(j)) || marks[j] != kFallThrough)
            continue;
        // The comparison must be the only way in: no jump, and no other
        // instruction (one starting inside the comparison) falling through.
        if (fallPredecessor[j] != i || (length == 2 && marks[i + 1] != 0))
            continue;
        fusedJump[j] = static_cast<uint8_t>((op - 128) >> 3);
        if (!flagNeededFrom(jumpTarget(j)) && !flagNeededFrom(j + 2))
            dropSet[i] = 1;
    }
}

void TesklCompiler::movImm64(int reg, uint64_t value)
{
    e.putByte(0x48 | ((reg >> 3) & 1));
    e.putByte(0xB8 + (reg & 7));
    for (int k = 0; k < 8; ++k)
        e.putByte(static_cast<uint32_t>(value >> (8 * k)) & 255);
}

void TesklCompiler::emitFixedPart()
{
    const uint64_t registers = reinterpret_cast<uint64_t>(&m.a);
    auto offsetOf = [&](const void* field) {
        return static_cast<int32_t>(reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(&m.a));
    };
    const int32_t offsets[5] = {0, offsetOf(&m.b), offsetOf(&m.c), offsetOf(&m.d), offsetOf(&m.f)};
    const int stateRegisters[5] = {EDX, ESI, EDI, EBP, EBX};

    e.jump(entryLabel);

    // Exit, with the result in eax: the registers go back into the machine.
    e.bind(exitLabel);
    movImm64(R11, registers);
    for (int k = 0; k < 5; ++k)
        e.store32(at(R11, offsets[k]), stateRegisters[k]);
    e.rr(true, {0x83}, 0, ESP);
    e.putByte(8);
    for (int reg : {R15, R14, R13, R12, int(EBP), int(EBX)})
        e.pop(reg);
    e.ret();

    // Output of the low byte of a; flushes when the buffer is full.
    e.bind(outputLabel);
    outputPosition = e.position();
    movImm64(R11, reinterpret_cast<uint64_t>(&m.outputCount));
    e.load32(EAX, at(R11));
    e.store8(at(R13, EAX, 1), EDX);
    e.inc32(EAX);
    e.store32(at(R11), EAX);
    e.cmpImm32(EAX, TesklMachine::kOutputBufferSize);
    e.jumpIf(ABOVE_EQUAL, flushLabel);
    e.ret();

    // a, b and c are in registers the callee may change. With the return
    // address of the output call and these three, the stack is 16-byte
    // aligned at the call.
    e.bind(flushLabel);
    e.push(EDX);
    e.push(ESI);
    e.push(EDI);
    movImm64(EDI, reinterpret_cast<uint64_t>(&m));
    movImm64(EAX, reinterpret_cast<uint64_t>(&flushFromGeneratedCode));
    e.putByte(0xFF);
    e.putByte(0xD0); // call rax
    e.pop(EDI);
    e.pop(ESI);
    e.pop(EDX);
    e.test32(EAX, EAX);
    e.jumpIf(NOT_EQUAL, flushFailedLabel);
    e.ret();
    // The error stays recorded in the machine; leave the program at once,
    // dropping the output call's return address.
    e.bind(flushFailedLabel);
    e.rr(true, {0x83}, 0, ESP);
    e.putByte(8);
    e.movImm32(EAX, kFlushFailed);
    e.jump(exitLabel);

    // Entry: six pushes and 8 bytes keep rsp 16-byte aligned in the body.
    e.bind(entryLabel);
    for (int reg : {int(EBX), int(EBP), R12, R13, R14, R15})
        e.push(reg);
    e.rr(true, {0x83}, 5, ESP);
    e.putByte(8);
    movImm64(R11, registers);
    for (int k = 0; k < 5; ++k)
        e.load32(stateRegisters[k], at(R11, offsets[k]));
    movImm64(R12, reinterpret_cast<uint64_t>(m.H.begin()));
    movImm64(R13, reinterpret_cast<uint64_t>(m.outputBuffer.begin()));
    movImm64(R14, reinterpret_cast<uint64_t>(m.R.begin()));
    movImm64(R15, reinterpret_cast<uint64_t>(m.M.begin()));
}

Mem TesklCompiler::byteOperand(int reg)
{
    e.mov32(ECX, reg);
    e.andImm32(ECX, m.mMask());
    return at(R15, ECX, 1);
}

Mem TesklCompiler::wordOperand()
{
    e.mov32(ECX, EBP);
    e.andImm32(ECX, m.hMask());
    return at(R12, ECX, 4);
}

int TesklCompiler::loadSource(int col, int i, int scratch)
{
    switch (col) {
    case 0: case 1: case 2: case 3:
        return kRegister[col];
    case 4: case 5:
        e.loadZeroExtended8(scratch, byteOperand(col == 4 ? ESI : EDI));
        return scratch;
    case 6:
        e.load32(scratch, wordOperand());
        return scratch;
    default:
        e.movImm32(scratch, static_cast<uint32_t>(byteAt(i + 1)));
        return scratch;
    }
}

void TesklCompiler::emitStoreToDestination(int row, int valueReg)
{
    if (row < 4) {
        e.mov32(kRegister[row], valueReg);
    } else if (row < 6) {
        // The value is in eax, never in ecx, which holds the address.
        e.store8(byteOperand(row == 4 ? ESI : EDI), valueReg);
    } else {
        e.store32(wordOperand(), valueReg);
    }
}

void TesklCompiler::emitInstruction(int i)
{
    const int op = byteAt(i);
    const int N = instructionLength(op) == 2 ? byteAt(i + 1) : 0;
    if (isUndefined(op)) {
        e.movImm32(EAX, 0);
        e.jump(exitLabel);
        return;
    }
    if (op == 255) {
        e.jump(labels[jumpTarget(i)]);
        return;
    }
    if (op < 64) {
        const int row = op >> 3;
        const int kind = op & 7;
        if (op == 39 || op == 47) {
            const int target = jumpTarget(i);
            Condition cc;
            const int fused = fusedJump[i];
            if (fused == 0) {
                e.rr(false, {0x84}, EBX, EBX, true); // test bl, bl
                cc = op == 39 ? NOT_EQUAL : EQUAL;
            } else if (op == 39) {
                cc = fused == 11 ? EQUAL : fused == 12 ? BELOW : ABOVE;
            } else {
                cc = fused == 11 ? NOT_EQUAL : fused == 12 ? ABOVE_EQUAL : BELOW_EQUAL;
            }
            if (emitted[target] && e.position() - codeOffset[target] < 120)
                e.jumpShortIf(cc, labels[target]);
            else
                e.jumpIf(cc, labels[target]);
            return;
        }
        switch (op) {
        case 55: e.store32(at(R14, 4 * N), EDX); return;
        case 56: e.movImm32(EAX, 1); e.jump(exitLabel); return;
        case 57: {
            e.putByte(0xE8); // call the output routine
            const int64_t field = e.position();
            e.putU32LsbFirst(static_cast<uint32_t>(outputPosition - (field + 4)));
            return;
        }
        case 59:
            e.loadZeroExtended8(EAX, byteOperand(ESI));
            e.add32(EDX, EAX);
            e.addImm32(EDX, 512);
            e.imulImm32(EDX, EDX, 773);
            return;
        case 60: {
            const Mem h = wordOperand();
            e.load32(EAX, h);
            e.add32(EAX, EDX);
            e.addImm32(EAX, 512);
            e.imulImm32(EAX, EAX, 773);
            e.store32(h, EAX);
            return;
        }
        case 63: e.jump(labels[jumpTarget(i)]); return;
        default: break;
        }
        if (row < 4) {
            const int reg = kRegister[row];
            switch (kind) {
            case 0: e.rr(false, {0x87}, EDX, reg); return;  // xchg
            case 1: e.inc32(reg); return;
            case 2: e.dec32(reg); return;
            case 3: e.rr(false, {0xF7}, 2, reg); return;   // not
            case 4: e.rr(false, {0x31}, reg, reg); return; // xor
            default: e.load32(reg, at(R14, 4 * N)); return;
            }
        }
        const bool isByte = row < 6;
        const Mem mem = isByte ? byteOperand(row == 4 ? ESI : EDI) : wordOperand();
        switch (kind) {
        case 0: e.rm(false, {static_cast<uint8_t>(isByte ? 0x86 : 0x87)}, EDX, mem, isByte); return;
        case 1: e.rm(false, {static_cast<uint8_t>(isByte ? 0xFE : 0xFF)}, 0, mem); return;
        case 2: e.rm(false, {static_cast<uint8_t>(isByte ? 0xFE : 0xFF)}, 1, mem); return;
        case 3: e.rm(false, {static_cast<uint8_t>(isByte ? 0xF6 : 0xF7)}, 2, mem); return;
        default:
            if (isByte) {
                e.rm(false, {0xC6}, 0, mem);
                e.putByte(0);
            } else {
                e.storeImm32(mem, 0);
            }
            return;
        }
    }
    if (op < 128) {
        // Moves: the source into a register first, so that a memory source
        // and a memory destination each get their own address in ecx.
        const int row = (op - 64) >> 3;
        const int col = op & 7;
        if (row < 4 && col < 4) {
            e.mov32(kRegister[row], kRegister[col]);
            return;
        }
        if (row < 4 && col == 7) {
            e.movImm32(kRegister[row], static_cast<uint32_t>(N));
            return;
        }
        int value = loadSource(col, i, EAX);
        if (row >= 4 && value != EAX) {
            e.mov32(EAX, value);
            value = EAX;
        }
        emitStoreToDestination(row, value);
        return;
    }
    // a op= Y and the comparisons.
    const int row = (op - 128) >> 3;
    const int col = op & 7;
    static const uint8_t aluOpcode[] = {0x01, 0x29, 0, 0, 0, 0x21, 0, 0x09, 0x31};
    static const int aluDigit[] = {0, 5, 0, 0, 0, 4, 0, 1, 6};
    switch (row) {
    case 0: case 1: case 5: case 7: case 8:
        if (col == 7) {
            e.aluImm32(aluDigit[row], EDX, static_cast<uint32_t>(N));
        } else {
            const int src = loadSource(col, i, EAX);
            e.rr(false, {aluOpcode[row]}, src, EDX);
        }
        return;
    case 2:
        if (col == 7)
            e.imulImm32(EDX, EDX, static_cast<uint32_t>(N));
        else
            e.imul32(EDX, loadSource(col, i, EAX));
        return;
    case 3: case 4: {
        // Division by zero gives 0 as the interpreter has it.
        if (col == 7 && N == 0) {
            e.rr(false, {0x31}, EDX, EDX);
            return;
        }
        const int src = loadSource(col, i, EAX);
        e.mov32(ECX, src);
        CodeEmitter::Label divide, done;
        e.test32(ECX, ECX);
        e.jumpShortIf(NOT_EQUAL, divide);
        e.rr(false, {0x31}, EDX, EDX);
        e.jumpShort(done);
        e.bind(divide);
        e.mov32(EAX, EDX);
        e.rr(false, {0x31}, EDX, EDX);
        e.rr(false, {0xF7}, 6, ECX); // div ecx
        if (row == 3)
            e.mov32(EDX, EAX);
        e.bind(done);
        return;
    }
    case 6:
        if (col == 7) {
            e.andImm32(EDX, ~static_cast<uint32_t>(N));
        } else {
            const int src = loadSource(col, i, EAX);
            if (src != EAX)
                e.mov32(EAX, src);
            e.rr(false, {0xF7}, 2, EAX);
            e.rr(false, {0x21}, EAX, EDX);
        }
        return;
    case 9: case 10:
        if (col == 7) {
            e.rr(false, {0xC1}, row == 9 ? 4 : 5, EDX);
            e.putByte(static_cast<uint32_t>(N));
        } else {
            e.mov32(ECX, loadSource(col, i, EAX));
            e.rr(false, {0xD3}, row == 9 ? 4 : 5, EDX);
        }
        return;
    default: {
        if (col == 7)
            e.cmpImm32(EDX, static_cast<uint32_t>(N));
        else
            e.cmp32(EDX, loadSource(col, i, EAX));
        if (!dropSet[i]) {
            const int cc = row == 11 ? EQUAL : row == 12 ? BELOW : ABOVE;
            e.rr(false, {0x0F, static_cast<uint8_t>(0x90 + cc)}, 0, EBX, true);
        }
        return;
    }
    }
}

void TesklCompiler::emitProgram()
{
    labels.assign(n, CodeEmitter::Label());
    emitted.assign(n, false);
    codeOffset.assign(n, -1);
    for (int start = 0; start < n; ++start) {
        if (marks[start] == 0 || emitted[start])
            continue;
        int i = start;
        for (;;) {
            emitted[i] = true;
            codeOffset[i] = e.position();
            e.bind(labels[i]);
            emitInstruction(i);
            const int op = byteAt(i);
            if (!hasFallThrough(op))
                break;
            const int next = clampTarget(i + instructionLength(op));
            if (emitted[next]) {
                // Two instruction streams overlap; join the other one.
                const int64_t distance = codeOffset[next] - (e.position() + 2);
                if (distance >= -119 && distance <= 119)
                    e.jumpShort(labels[next]);
                else
                    e.jump(labels[next]);
                break;
            }
            i = next;
        }
    }
}

int TesklCompiler::compile()
{
    emitFixedPart();
    if (n <= 0) {
        // No program at all: it fails as an undefined opcode does.
        e.movImm32(EAX, 0);
        e.jump(exitLabel);
        return static_cast<int>(e.position());
    }
    markReachable();
    findFusions();
    emitProgram();
    if (!e.jumpsFit())
        reportError("Cannot code x86 short jump");
    return static_cast<int>(e.position());
}

int emitTesklCode(TesklMachine& machine, uint8_t* buffer, int64_t capacity)
{
    TesklCompiler compiler(machine, buffer, capacity);
    return compiler.compile();
}

} // namespace

int TesklMachine::compileToX86()
{
    // Code in use lies in a block that is executable and no longer
    // writable; writing it again would fault. A fresh block takes the new
    // translation instead and replaces the old one.
    if (code != nullptr && code == executable.data() && executable.executable()) {
        buildCode();
        return codeSize;
    }
    return emitTesklCode(*this, code, code != nullptr ? codeSize : 0);
}

void TesklMachine::buildCode()
{
    code = nullptr;
    codeSize = 0;
    codeSize = buildGeneratedCode(executable, "run JIT failed", [this](uint8_t* buffer, int64_t capacity) {
        return emitTesklCode(*this, buffer, capacity);
    });
    code = executable.data();
}

void TesklMachine::releaseCode()
{
    executable.release();
    code = nullptr;
    codeSize = 0;
}

void TesklMachine::setCodeGeneration(bool on)
{
    generateCode = on;
    releaseCode();
}

void TesklMachine::runGenerated(int input)
{
    if (code == nullptr)
        buildCode();
    a = static_cast<uint32_t>(input);
    const int result = reinterpret_cast<int (*)()>(code)();
    if (result == kFlushFailed) {
        std::exception_ptr error = pendingError;
        pendingError = nullptr;
        std::rethrow_exception(error);
    }
    if (result == 0)
        reportError("Bad TESKL opcode");
}

int flushFromGeneratedCode(TesklMachine* machine)
{
    // No exception may unwind through generated frames.
    try {
        machine->flushOutput();
        return 0;
    } catch (...) {
        machine->pendingError = std::current_exception();
        return 1;
    }
}

} // namespace libtesk
