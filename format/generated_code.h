#pragma once
// Building a block of generated machine code in two passes: a counting pass
// gives the exact size, a block of that size is mapped writable, the
// emitting pass fills it, and only a block whose two passes agree becomes
// executable (and is then no longer writable).

#include <cstdint>

#include "format/streams.h"
#include "platform/executable_memory.h"

namespace libtesk {

// Room behind the last instruction: debuggers and memory checkers decode a
// few bytes past it, and must not fault where the code fills its pages.
constexpr size_t kGeneratedCodeSlack = 64;

// Releases the block memory holds, if any; then, when n > 0, maps n bytes
// (and the slack behind them) for code to be written into. Fails with
// "allocx failed".
inline void allocx(platform::ExecutableMemory& memory, int n)
{
    memory.release();
    if (n > 0 && !memory.allocate(static_cast<size_t>(n) + kGeneratedCodeSlack))
        reportError("allocx failed");
}

// emit(buffer, capacity) writes code only below capacity (0: counts only)
// and returns the length the code needs. Returns that length; the code is at
// memory.data(). Every failure leaves memory released: "allocx failed" when
// the block cannot be had or made executable, mismatch when there is no
// block, the code is implausibly short or the two passes disagree.
template <typename Emit>
int buildGeneratedCode(platform::ExecutableMemory& memory, const char* mismatch, Emit&& emit)
{
    memory.release();
    const int needed = emit(static_cast<uint8_t*>(nullptr), int64_t{0});
    allocx(memory, needed);
    int written = 0;
    if (memory.data() != nullptr) {
        try {
            written = emit(memory.data(), static_cast<int64_t>(needed));
        } catch (...) {
            memory.release();
            throw;
        }
    }
    if (memory.data() == nullptr || needed < 10 || written != needed) {
        memory.release();
        reportError(mismatch);
    }
    if (!memory.makeExecutable()) {
        memory.release();
        reportError("allocx failed");
    }
    return needed;
}

} // namespace libtesk
