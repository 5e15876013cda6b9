// The trace of the t command: a member of the library's machine that the
// front end defines, since only the front end prints it.
#include "archiver/teskl_names.h"

#include "format/teskl_machine.h"

#include <cstdio>

namespace libtesk {
namespace {

// Reads past the end as 0, so the last row of a dump can be printed at full width when the array
// size is no multiple of the row length.
template <typename T>
uint32_t entry(const Array<T>& array, uint64_t i)
{
    return i < array.size() ? static_cast<uint32_t>(array[i]) : 0;
}

// Prints one row of machine state. The lead fills the opcode columns: wide blanks for the starting
// row, a single space after an instruction has been printed.
void printRegisters(const TesklMachine& m, bool hex, const char* lead)
{
    // The mask wraps the pointer for power-of-two sizes: with 8 bytes of M and b = 10, 10 & 7
    // reads M[2]. An empty array has no element to read, so 0 is shown.
    const uint32_t mb = m.M.size() ? m.M[m.b & (m.M.size() - 1)] : 0;
    const uint32_t mc = m.M.size() ? m.M[m.c & (m.M.size() - 1)] : 0;
    const uint32_t hd = m.H.size() ? m.H[m.d & (m.H.size() - 1)] : 0;
    std::printf(hex ? "%s%d   %08X   %08X  %02X   %08X  %02X   %08X   %08X\n"
                    : "%s%d %10u %10u %3u %10u %3u %10u %10u\n",
                lead, m.f, m.a, m.b, mb, m.c, mc, m.d, hd);
}

template <typename T>
void dumpWords(const char* title, const Array<T>& array, bool hex)
{
    // The title is itself the format string and must contain one floating-point conversion for the
    // size.
    std::printf(title, static_cast<double>(array.size()));
    for (uint64_t i = 0; i < array.size(); i += 4) {
        const uint32_t v[4] = {entry(array, i), entry(array, i + 1), entry(array, i + 2),
                               entry(array, i + 3)};
        if ((v[0] | v[1] | v[2] | v[3]) == 0)
            continue;
        std::printf(hex ? "%8X: %08X %08X %08X %08X\n" : "%10u: %10u %10u %10u %10u\n",
                    static_cast<unsigned>(i), v[0], v[1], v[2], v[3]);
    }
}

} // namespace

void TesklMachine::trace(int input, bool hex)
{
    // The cast wraps a negative input: -1 starts the run with a = 4294967295.
    a = static_cast<uint32_t>(input);
    pc = codeBegin;
    std::printf("\n  pc   opcode  f      a          b      *b      c      *c      d         *d\n"
                "----- -------- - ---------- ---------- --- ---------- --- ---------- ----------\n");
    printRegisters(*this, hex, "               ");
    for (;;) {
        std::printf("%5d ", pc - codeBegin);
        // The instruction has to be decoded before executeOne, which moves pc and may change the
        // registers shown after it.
        const int op = header[pc];
        char text[64];
        // The long jump has a two-byte operand, low byte first: bytes 44 and 1 print as 44 + 256 *
        // 1 = 300.
        if (op == tesk::OP_LJ)
            std::snprintf(text, sizeof text, "%s %d", tesk::opcodeNames[op],
                          header[pc + 1] + 256 * header[pc + 2]);
        else if (tesk::hasOperand(op))
            std::snprintf(text, sizeof text, "%s %d", tesk::opcodeNames[op], header[pc + 1]);
        else
            std::snprintf(text, sizeof text, "%s", tesk::opcodeNames[op]);
        std::printf("%-8s", text);
        // A zero result ends the trace, so the last instruction has no register row after it.
        if (executeOne() == 0)
            break;
        printRegisters(*this, hex, " ");
    }
    dumpWords("\n\nR (size %1.0f) = (rows of all 0 omitted)\n", R, hex);
    dumpWords("\nH (size %1.0f) = (rows of all 0 omitted)\n", H, hex);
    std::printf("\nM (size %1.0f) = (rows of all 0 omitted)\n", static_cast<double>(M.size()));
    for (uint64_t i = 0; i < M.size(); i += 16) {
        bool any = false;
        for (uint64_t j = i; j < i + 16 && j < M.size(); ++j)
            any = any || M[j] != 0;
        if (!any)
            continue;
        std::printf(hex ? "%8X:" : "%10u:", static_cast<unsigned>(i));
        // Runs over all 16 columns even in a short last row; entry supplies 0 for the places past
        // the end of M.
        for (uint64_t j = i; j < i + 16; ++j) {
            std::printf(hex ? " %02X" : " %3d", entry(M, j));
            if (j % 4 == 3)
                std::printf(" ");
        }
        std::printf("\n");
    }
    std::printf("\n\n");
}

} // namespace libtesk
