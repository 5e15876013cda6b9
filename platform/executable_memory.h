#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// A block for generated machine code. It is writable while the code is
// written and executable afterwards, never both at once.
class ExecutableMemory {
public:
    ExecutableMemory() = default;
    ~ExecutableMemory() { release(); }
    ExecutableMemory(const ExecutableMemory&) = delete;
    ExecutableMemory& operator=(const ExecutableMemory&) = delete;
    ExecutableMemory(ExecutableMemory&& other) noexcept;
    ExecutableMemory& operator=(ExecutableMemory&& other) noexcept;

    // Maps size bytes (rounded up to pages), zero-filled and writable;
    // any earlier block is released first. False when the mapping fails.
    bool allocate(size_t size);
    // Makes the block read-execute. False when the protection change fails.
    bool makeExecutable();
    // Makes it writable again (and no longer executable).
    bool makeWritable();
    void release();

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool executable() const { return executable_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool executable_ = false;
};

} // namespace platform
