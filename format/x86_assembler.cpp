#include "format/x86_assembler.h"

namespace libtesk {

void CodeEmitter::rex(bool w, int reg, int index, int base, bool byteReg)
{
    const int prefix = 0x40 | (w ? 8 : 0) | ((reg >> 3) & 1) << 2 | ((index >> 3) & 1) << 1 | ((base >> 3) & 1);
    // spl, bpl, sil and dil need a REX prefix to be told from ah..bh.
    if (prefix != 0x40 || (byteReg && reg >= 4 && reg < 8))
        putByte(static_cast<uint32_t>(prefix));
}

void CodeEmitter::rm(bool w, std::initializer_list<uint8_t> opcode, int reg, const x86::Mem& m, bool byteReg)
{
    const int index = m.index < 0 ? 0 : m.index;
    rex(w, reg, index, m.base, byteReg);
    for (uint8_t b : opcode)
        putByte(b);
    const int regBits = (reg & 7) << 3;
    if (m.index < 0 && (m.base & 7) != x86::ESP) {
        putByte(0x80 | regBits | (m.base & 7));
    } else {
        const int scaleBits = m.scale == 8 ? 3 : m.scale == 4 ? 2 : m.scale == 2 ? 1 : 0;
        const int indexBits = m.index < 0 ? 4 : (m.index & 7);
        putByte(0x80 | regBits | 4);
        putByte(static_cast<uint32_t>(scaleBits << 6 | indexBits << 3 | (m.base & 7)));
    }
    putU32LsbFirst(static_cast<uint32_t>(m.disp));
}

void CodeEmitter::rr(bool w, std::initializer_list<uint8_t> opcode, int reg, int rmReg, bool byteReg)
{
    rex(w, reg, 0, rmReg, byteReg);
    for (uint8_t b : opcode)
        putByte(b);
    putByte(static_cast<uint32_t>(0xC0 | (reg & 7) << 3 | (rmReg & 7)));
}

void CodeEmitter::movImm32(int reg, uint32_t imm)
{
    rex(false, 0, 0, reg, false);
    putByte(0xB8 + (reg & 7));
    putU32LsbFirst(imm);
}

void CodeEmitter::push(int reg)
{
    rex(false, 0, 0, reg, false);
    putByte(0x50 + (reg & 7));
}

void CodeEmitter::pop(int reg)
{
    rex(false, 0, 0, reg, false);
    putByte(0x58 + (reg & 7));
}

void CodeEmitter::addFixup(Label& label, bool isShort)
{
    // The displacement counts from the end of the jump, which its field ends.
    const int64_t field = pos;
    if (isShort) {
        putByte(0);
        if (label.target >= 0) {
            const int64_t distance = label.target - (field + 1);
            fits = fits && distance >= -128 && distance <= 127;
            if (field < limit)
                out[field] = static_cast<uint8_t>(distance);
        } else {
            label.short8.push_back(field);
        }
    } else {
        putU32LsbFirst(0);
        if (label.target >= 0)
            patchU32(field, static_cast<uint32_t>(label.target - (field + 4)));
        else
            label.near32.push_back(field);
    }
}

void CodeEmitter::bind(Label& label)
{
    label.target = pos;
    for (int64_t field : label.near32)
        patchU32(field, static_cast<uint32_t>(pos - (field + 4)));
    for (int64_t field : label.short8) {
        const int64_t distance = pos - (field + 1);
        fits = fits && distance >= -128 && distance <= 127;
        if (field < limit)
            out[field] = static_cast<uint8_t>(distance);
    }
    label.near32.clear();
    label.short8.clear();
}

void CodeEmitter::jump(Label& label)
{
    putByte(0xE9);
    addFixup(label, false);
}

void CodeEmitter::jumpIf(x86::Condition cc, Label& label)
{
    putByte(0x0F);
    putByte(0x80 + cc);
    addFixup(label, false);
}

void CodeEmitter::jumpShort(Label& label)
{
    putByte(0xEB);
    addFixup(label, true);
}

void CodeEmitter::jumpShortIf(x86::Condition cc, Label& label)
{
    putByte(0x70 + cc);
    addFixup(label, true);
}

} // namespace libtesk
