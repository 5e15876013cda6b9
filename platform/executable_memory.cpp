/*
 * Owns one anonymous mapping that switches between read-write and read-execute. The order is
 * allocate, write the code through data(), then makeExecutable before running it, and makeWritable
 * before changing it again. The three fields change together, and a null data_ marks an empty
 * object, on which both protection changes return false.
 */
#include "platform/executable_memory.h"

#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace platform {

// The source is left empty, so its destructor unmaps nothing.
ExecutableMemory::ExecutableMemory(ExecutableMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      executable_(std::exchange(other.executable_, false))
{
}

ExecutableMemory& ExecutableMemory::operator=(ExecutableMemory&& other) noexcept
{
    // Without this check, self-assignment would unmap the block and end up empty.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        executable_ = std::exchange(other.executable_, false);
    }
    return *this;
}

bool ExecutableMemory::allocate(size_t size)
{
    release();
    if (size == 0)
        return false;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Keeps the rounding below from wrapping around.
    if (size > SIZE_MAX - page)
        return false;
    // With 4096-byte pages a request for 5000 maps 8192, and size() reports the rounded figure.
    const size_t rounded = (size + page - 1) / page * page;
    void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    data_ = static_cast<uint8_t*>(p);
    size_ = rounded;
    return true;
}

bool ExecutableMemory::makeExecutable()
{
    if (data_ == nullptr || mprotect(data_, size_, PROT_READ | PROT_EXEC) != 0)
        return false;
    // mprotect is a full barrier for instruction fetch on x86-64.
    executable_ = true;
    return true;
}

bool ExecutableMemory::makeWritable()
{
    if (data_ == nullptr || mprotect(data_, size_, PROT_READ | PROT_WRITE) != 0)
        return false;
    executable_ = false;
    return true;
}

void ExecutableMemory::release()
{
    if (data_ != nullptr)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    executable_ = false;
}

} // namespace platform
