#pragma once
// A small x86-64 assembler for generated code. Every instruction has one
// encoding whatever its operand values (memory operands always carry a
// 32-bit displacement, immediates their full width), so a counting pass and
// an emitting pass produce code of the same length, and jumps inside a
// fixed-shape sequence keep constant displacements.

#include <cstdint>
#include <vector>

namespace libtesk {

namespace x86 {

enum Reg : int {
    EAX = 0, ECX = 1, EDX = 2, EBX = 3, ESP = 4, EBP = 5, ESI = 6, EDI = 7,
    R8 = 8, R9 = 9, R10 = 10, R11 = 11, R12 = 12, R13 = 13, R14 = 14, R15 = 15,
};

enum Condition : int {
    BELOW = 0x2, ABOVE_EQUAL = 0x3, EQUAL = 0x4, NOT_EQUAL = 0x5, BELOW_EQUAL = 0x6,
    ABOVE = 0x7, LESS = 0xC, GREATER = 0xF,
};

// [base + index * scale + disp32]; index -1 for none.
struct Mem {
    int base;
    int32_t disp = 0;
    int index = -1;
    int scale = 1;
};

inline Mem at(int base, int32_t disp = 0) { return Mem{base, disp}; }
inline Mem at(int base, int index, int scale, int32_t disp = 0) { return Mem{base, disp, index, scale}; }

} // namespace x86

class CodeEmitter {
public:
    // Writes only below capacity; with capacity 0 it only counts.
    CodeEmitter(uint8_t* buffer, int64_t capacity) : out(buffer), limit(capacity) {}

    int64_t position() const { return pos; }

    void putByte(uint32_t b)
    {
        if (pos < limit)
            out[pos] = static_cast<uint8_t>(b);
        ++pos;
    }
    // An opcode sequence of n bytes, most significant first.
    void putBytesMsbFirst(uint64_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            putByte(static_cast<uint32_t>(value >> (8 * i)) & 255);
    }
    void putU32LsbFirst(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            putByte((value >> (8 * i)) & 255);
    }
    void patchU32(int64_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            if (at + i < limit)
                out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    // A jump target inside generated code, bound once.
    class Label {
        friend class CodeEmitter;
        int64_t target = -1;
        std::vector<int64_t> near32;
        std::vector<int64_t> short8;
    };
    void bind(Label& label);
    // False when some short jump could not reach its label.
    bool jumpsFit() const { return fits; }

    // ModRM form: opcode bytes, then reg and a memory operand. w: 64-bit.
    void rm(bool w, std::initializer_list<uint8_t> opcode, int reg, const x86::Mem& m, bool byteReg = false);
    // Register-register form: reg field and rm register.
    void rr(bool w, std::initializer_list<uint8_t> opcode, int reg, int rmReg, bool byteReg = false);

    // General-purpose instructions used by the predictor's code.
    void load32(int reg, const x86::Mem& m) { rm(false, {0x8B}, reg, m); }
    void load64(int reg, const x86::Mem& m) { rm(true, {0x8B}, reg, m); }
    void loadSignExtended32To64(int reg, const x86::Mem& m) { rm(true, {0x63}, reg, m); }
    void store32(const x86::Mem& m, int reg) { rm(false, {0x89}, reg, m); }
    void store64(const x86::Mem& m, int reg) { rm(true, {0x89}, reg, m); }
    void store16(const x86::Mem& m, int reg) { putByte(0x66); rm(false, {0x89}, reg, m); }
    void store8(const x86::Mem& m, int reg) { rm(false, {0x88}, reg, m, true); }
    void storeImm32(const x86::Mem& m, uint32_t imm) { rm(false, {0xC7}, 0, m); putU32LsbFirst(imm); }
    void loadZeroExtended8(int reg, const x86::Mem& m) { rm(false, {0x0F, 0xB6}, reg, m); }
    void loadZeroExtended16(int reg, const x86::Mem& m) { rm(false, {0x0F, 0xB7}, reg, m); }
    void loadSignExtended16(int reg, const x86::Mem& m) { rm(false, {0x0F, 0xBF}, reg, m); }
    void lea64(int reg, const x86::Mem& m) { rm(true, {0x8D}, reg, m); }
    void movImm32(int reg, uint32_t imm);
    void mov32(int dst, int src) { rr(false, {0x89}, src, dst); }
    void mov64(int dst, int src) { rr(true, {0x89}, src, dst); }

    void add32(int dst, const x86::Mem& m) { rm(false, {0x03}, dst, m); }
    void sub32(int dst, const x86::Mem& m) { rm(false, {0x2B}, dst, m); }
    void xor32(int dst, const x86::Mem& m) { rm(false, {0x33}, dst, m); }
    void imul32(int dst, const x86::Mem& m) { rm(false, {0x0F, 0xAF}, dst, m); }
    void addTo32(const x86::Mem& m, int src) { rm(false, {0x01}, src, m); }
    void adcTo32(const x86::Mem& m, int src) { rm(false, {0x11}, src, m); }
    void cmp8(const x86::Mem& m, int reg) { rm(false, {0x38}, reg, m, true); }
    void cmp32(int reg, const x86::Mem& m) { rm(false, {0x3B}, reg, m); }

    void add32(int dst, int src) { rr(false, {0x01}, src, dst); }
    void add64(int dst, int src) { rr(true, {0x01}, src, dst); }
    void sub32(int dst, int src) { rr(false, {0x29}, src, dst); }
    void cmp32(int a, int b) { rr(false, {0x39}, b, a); }
    void test32(int a, int b) { rr(false, {0x85}, b, a); }
    void imul32(int dst, int src) { rr(false, {0x0F, 0xAF}, dst, src); }
    void cmov32(x86::Condition cc, int dst, int src) { rr(false, {0x0F, static_cast<uint8_t>(0x40 + cc)}, dst, src); }

    // reg op= imm32: add 0, or 1, adc 2, sbb 3, and 4, sub 5, xor 6, cmp 7.
    void aluImm32(int digit, int reg, uint32_t imm) { rr(false, {0x81}, digit, reg); putU32LsbFirst(imm); }
    void addImm32(int reg, uint32_t imm) { aluImm32(0, reg, imm); }
    void adcImm32(int reg, uint32_t imm) { aluImm32(2, reg, imm); }
    void andImm32(int reg, uint32_t imm) { aluImm32(4, reg, imm); }
    void subImm32(int reg, uint32_t imm) { aluImm32(5, reg, imm); }
    void xorImm32(int reg, uint32_t imm) { aluImm32(6, reg, imm); }
    void cmpImm32(int reg, uint32_t imm) { aluImm32(7, reg, imm); }
    void testImm32(int reg, uint32_t imm) { rr(false, {0xF7}, 0, reg); putU32LsbFirst(imm); }
    // qword [m] -= imm8 + carry, the immediate sign-extended.
    void sbbImm8To64(const x86::Mem& m, int8_t imm) { rm(true, {0x83}, 3, m); putByte(static_cast<uint8_t>(imm)); }
    void imulImm32(int dst, int src, uint32_t imm) { rr(false, {0x69}, dst, src); putU32LsbFirst(imm); }
    void imulImm32To64(int dst, int src, uint32_t imm) { rr(true, {0x69}, dst, src); putU32LsbFirst(imm); }

    // Shifts by an immediate count, which the processor takes modulo 32.
    void shl32(int reg, uint8_t n) { rr(false, {0xC1}, 4, reg); putByte(n); }
    void shr32(int reg, uint8_t n) { rr(false, {0xC1}, 5, reg); putByte(n); }
    void sar32(int reg, uint8_t n) { rr(false, {0xC1}, 7, reg); putByte(n); }
    void shl64(int reg, uint8_t n) { rr(true, {0xC1}, 4, reg); putByte(n); }
    void shr32ByCl(int reg) { rr(false, {0xD3}, 5, reg); }
    void neg32(int reg) { rr(false, {0xF7}, 3, reg); }
    void inc32(int reg) { rr(false, {0xFF}, 0, reg); }
    void dec32(int reg) { rr(false, {0xFF}, 1, reg); }

    // A hint only: starts loading the line at m into the caches.
    void prefetch(const x86::Mem& m) { rm(false, {0x0F, 0x18}, 1, m); }

    void push(int reg);
    void pop(int reg);
    void ret() { putByte(0xC3); }

    void jump(Label& label);                              // E9 rel32
    void jumpIf(x86::Condition cc, Label& label);        // 0F 8x rel32
    void jumpShort(Label& label);                         // EB rel8
    void jumpShortIf(x86::Condition cc, Label& label);   // 7x rel8

    // SSE2 forms used by the mixer's dot product (xmm registers 0..7).
    void movdquLoad(int xmm, const x86::Mem& m) { putByte(0xF3); rm(false, {0x0F, 0x6F}, xmm, m); }
    void sse(uint8_t op, int dst, int src) { putByte(0x66); rr(false, {0x0F, op}, dst, src); }
    void psradImm(int xmm, uint8_t n) { putByte(0x66); rr(false, {0x0F, 0x72}, 4, xmm); putByte(n); }
    void psrldqImm(int xmm, uint8_t n) { putByte(0x66); rr(false, {0x0F, 0x73}, 3, xmm); putByte(n); }
    void packssdw(int dst, int src) { sse(0x6B, dst, src); }
    void pand(int dst, int src) { sse(0xDB, dst, src); }
    void pcmpeqd(int dst, int src) { sse(0x76, dst, src); }
    void pmaddwd(int dst, int src) { sse(0xF5, dst, src); }
    void paddd(int dst, int src) { sse(0xFE, dst, src); }
    void movdqa(int dst, int src) { sse(0x6F, dst, src); }
    void movdToReg(int reg, int xmm) { putByte(0x66); rr(false, {0x0F, 0x7E}, xmm, reg); }
    void movdFromReg(int xmm, int reg) { putByte(0x66); rr(false, {0x0F, 0x6E}, xmm, reg); }
    void movdquStore(const x86::Mem& m, int xmm) { putByte(0xF3); rm(false, {0x0F, 0x7F}, xmm, m); }
    // Every 32-bit lane of dst = lane 0 of src.
    void broadcastLane0(int dst, int src) { sse(0x70, dst, src); putByte(0); }
    void psllImm(int xmm, uint8_t n) { putByte(0x66); rr(false, {0x0F, 0x72}, 6, xmm); putByte(n); }
    void pcmpgtd(int dst, int src) { sse(0x66, dst, src); }
    void pandn(int dst, int src) { sse(0xDF, dst, src); }
    void por(int dst, int src) { sse(0xEB, dst, src); }
    void pxor(int dst, int src) { sse(0xEF, dst, src); }
    // Four int32 lanes to float and back (truncating), and the float
    // lanes' minimum and maximum.
    void cvtdq2ps(int dst, int src) { rr(false, {0x0F, 0x5B}, dst, src); }
    void cvttps2dq(int dst, int src) { putByte(0xF3); rr(false, {0x0F, 0x5B}, dst, src); }
    void minps(int dst, int src) { rr(false, {0x0F, 0x5D}, dst, src); }
    void maxps(int dst, int src) { rr(false, {0x0F, 0x5F}, dst, src); }
    // 16-bit lane `lane` of xmm = the word at m.
    void pinsrwLoad(int xmm, const x86::Mem& m, uint8_t lane) { putByte(0x66); rm(false, {0x0F, 0xC4}, xmm, m); putByte(lane); }

private:
    void rex(bool w, int reg, int index, int base, bool byteReg);
    void addFixup(Label& label, bool isShort);

    uint8_t* out;
    int64_t limit;
    int64_t pos = 0;
    bool fits = true;
};

} // namespace libtesk
