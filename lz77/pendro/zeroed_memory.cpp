#include "lz77/pendro/zeroed_memory.h"

#include <sys/mman.h>

namespace pendro {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
} // namespace

ZeroedMemory::~ZeroedMemory()
{
    release();
}

void ZeroedMemory::release()
{
    if (mapping_ != nullptr)
        munmap(mapping_, mapped_);
    mapping_ = nullptr;
    mapped_ = 0;
    data_ = nullptr;
}

bool ZeroedMemory::allocate(size_t size)
{
    release();
    // Fresh anonymous pages are zero, and only those touched are ever backed.
    const size_t mapped = size + kHugePage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    mapping_ = p;
    mapped_ = mapped;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    data_ = reinterpret_cast<uint8_t*>((raw + kHugePage - 1) & ~(kHugePage - 1));
    // Only a hint: without it the area works the same, just slower.
    madvise(data_, size, MADV_HUGEPAGE);
    return true;
}

} // namespace pendro
