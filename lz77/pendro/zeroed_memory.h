#pragma once
// Large zero-filled work areas for the codec. The compressor's 32 MiB table
// is read at random, one bucket per hash and position; on 2 MiB pages those
// reads stop missing the address-translation cache as well as the data cache.

#include <cstddef>
#include <cstdint>

namespace pendro {

class ZeroedMemory {
public:
    ZeroedMemory() = default;
    ~ZeroedMemory();
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    // False when the memory cannot be had. The area starts on a 64-byte
    // (normally a 2 MiB) boundary.
    bool allocate(size_t size);
    uint8_t* data() const { return data_; }

private:
    void release();
    void* mapping_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* data_ = nullptr;
};

} // namespace pendro
