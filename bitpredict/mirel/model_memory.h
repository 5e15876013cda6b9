#pragma once
#include <cstddef>
#include <cstdint>

namespace mirel {

// The model's large tables in one zero-filled allocation, so untouched
// pages cost nothing. Refused up front when the machine does not have the
// physical memory: an overcommitted allocation would only fail later, as
// a kill in the middle of the run.
class ModelMemory {
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit ModelMemory(uint32_t mem);
    ~ModelMemory();
    ModelMemory(const ModelMemory&) = delete;
    ModelMemory& operator=(const ModelMemory&) = delete;

    // Zero-fills every table again, as allocated.
    void clear();

    uint8_t* hashTable() const { return hashTable_; }   // 2 * mem bytes, 64-aligned
    uint8_t* history() const { return history_; }       // mem / 2 bytes
    int32_t* matchIndex() const { return matchIndex_; } // mem / 8 entries

    // Bytes the model asks for with memory unit `mem`.
    static uint64_t bytesFor(uint32_t mem);

private:
    void* block_ = nullptr;
    size_t bytes_ = 0;
    uint8_t* hashTable_ = nullptr;
    uint8_t* history_ = nullptr;
    int32_t* matchIndex_ = nullptr;
};

} // namespace mirel
