// The reference semantics of every TESKL opcode. The generated code of
// teskl_jit.cpp must have exactly these effects.
#include "format/teskl_machine.h"

#include <utility>

namespace libtesk {

int TesklMachine::executeOne()
{
    const uint32_t mMaskValue = mMask();
    const uint32_t hMaskValue = hMask();
    uint8_t& mb = M[b & mMaskValue];
    uint8_t& mc = M[c & mMaskValue];
    uint32_t& hd = H[d & hMaskValue];
    const int op = header[pc++];
    // Source operand of the moves and of the a op= forms, by op & 7.
    auto source = [&]() -> uint32_t {
        switch (op & 7) {
        case 0: return a;
        case 1: return b;
        case 2: return c;
        case 3: return d;
        case 4: return mb;
        case 5: return mc;
        case 6: return hd;
        default: return header[pc++];
        }
    };
    auto jump = [&](bool taken) {
        const int offset = static_cast<int8_t>(header[pc++]);
        if (taken)
            pc += offset;
    };
    switch (op) {
    case 1: ++a; break;
    case 2: --a; break;
    case 3: a = ~a; break;
    case 4: a = 0; break;
    case 7: a = R[header[pc++]]; break;
    case 8: std::swap(a, b); break;
    case 9: ++b; break;
    case 10: --b; break;
    case 11: b = ~b; break;
    case 12: b = 0; break;
    case 15: b = R[header[pc++]]; break;
    case 16: std::swap(a, c); break;
    case 17: ++c; break;
    case 18: --c; break;
    case 19: c = ~c; break;
    case 20: c = 0; break;
    case 23: c = R[header[pc++]]; break;
    case 24: std::swap(a, d); break;
    case 25: ++d; break;
    case 26: --d; break;
    case 27: d = ~d; break;
    case 28: d = 0; break;
    case 31: d = R[header[pc++]]; break;
    case 32: {
        const uint8_t byte = mb;
        mb = static_cast<uint8_t>(a);
        a = (a & ~255u) | byte;
        break;
    }
    case 33: ++mb; break;
    case 34: --mb; break;
    case 35: mb = static_cast<uint8_t>(~mb); break;
    case 36: mb = 0; break;
    case 39: jump(f != 0); break;
    case 40: {
        const uint8_t byte = mc;
        mc = static_cast<uint8_t>(a);
        a = (a & ~255u) | byte;
        break;
    }
    case 41: ++mc; break;
    case 42: --mc; break;
    case 43: mc = static_cast<uint8_t>(~mc); break;
    case 44: mc = 0; break;
    case 47: jump(f == 0); break;
    case 48: std::swap(a, hd); break;
    case 49: ++hd; break;
    case 50: --hd; break;
    case 51: hd = ~hd; break;
    case 52: hd = 0; break;
    case 55: R[header[pc++]] = a; break;
    case 56: return 0;
    case 57: outputByte(static_cast<int>(a & 255)); break;
    case 59: a = (a + mb + 512) * 773; break;
    case 60: hd = (hd + a + 512) * 773; break;
    case 63: jump(true); break;
    case 255: {
        const int target = header[pc] + 256 * header[pc + 1];
        pc = codeBegin + target;
        if (pc >= codeEnd)
            executionError();
        break;
    }
    default:
        if (op >= 64 && op < 120) {
            const uint32_t value = source();
            switch ((op - 64) >> 3) {
            case 0: a = value; break;
            case 1: b = value; break;
            case 2: c = value; break;
            case 3: d = value; break;
            case 4: mb = static_cast<uint8_t>(value); break;
            case 5: mc = static_cast<uint8_t>(value); break;
            default: hd = value; break;
            }
        } else if (op >= 128 && op < 240) {
            const uint32_t y = source();
            switch ((op - 128) >> 3) {
            case 0: a += y; break;
            case 1: a -= y; break;
            case 2: a *= y; break;
            case 3: a = y ? a / y : 0; break;
            case 4: a = y ? a % y : 0; break;
            case 5: a &= y; break;
            case 6: a &= ~y; break;
            case 7: a |= y; break;
            case 8: a ^= y; break;
            case 9: a <<= (y & 31); break;
            case 10: a >>= (y & 31); break;
            case 11: f = a == y; break;
            case 12: f = a < y; break;
            default: f = a > y; break;
            }
        } else {
            executionError();
        }
    }
    return 1;
}

} // namespace libtesk
