/*
 * Carves one zeroed block into hash table, history ring and match index, all sized from the memory
 * unit; clearing and freeing act on the whole block.
 */
#include "bitpredict/mirel/model_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/large_pages.h"
#include "platform/physical_memory.h"

namespace mirel {

uint64_t ModelMemory::bytesFor(uint32_t mem)
{
    // For mem = 2^20 this is 2097152 + 128 + 524288 + 524288 = 3145856.
    return uint64_t(mem) * 2 + 128 + uint64_t(mem) / 2 + uint64_t(mem) / 2;
}

ModelMemory::ModelMemory(uint32_t mem)
{
    const uint64_t bytes = bytesFor(mem);
    if (bytes > platform::physicalMemoryBytes()) throw std::bad_alloc();
    block_ = std::calloc(1, size_t(bytes));
    if (!block_) throw std::bad_alloc();
    bytes_ = size_t(bytes);
    platform::adviseLargePages(block_, size_t(bytes));
    uint8_t* base = static_cast<uint8_t*>(block_);
    // Skips at most 63 of the 128 spare bytes: remainder 16 skips 48, and the outer % 64 makes
    // remainder 0 skip none.
    hashTable_ = base + ((64 - reinterpret_cast<uintptr_t>(base) % 64) % 64);
    history_ = base + uint64_t(mem) * 2 + 128;
    matchIndex_ = reinterpret_cast<int32_t*>(history_ + mem / 2);
}

void ModelMemory::clear() { std::memset(block_, 0, bytes_); }

ModelMemory::~ModelMemory() { std::free(block_); }

} // namespace mirel
