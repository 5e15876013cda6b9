/*
 * Maps more than the table needs, picks the aligned place inside, and trims both ends with munmap.
 * Mapping and unmapping compute their sizes with the same two helpers, so a table can be released
 * from its address, size and margin alone.
 */
#include "platform/large_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/large_pages.h"

namespace platform {

namespace {

size_t smallPage()
{
    static const size_t size = [] {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<size_t>(page) : size_t(4096);
    }();
    return size;
}

size_t roundUp(size_t value, size_t unit)
{
    // Rounds 5000 up to 8192 with a unit of 4096; an exact multiple stays as it is.
    return (value + unit - 1) / unit * unit;
}

// Bytes mapped before the table, and in all.
size_t leadingBytes(size_t margin)
{
    return roundUp(margin, smallPage());
}

size_t mappedBytes(size_t bytes, size_t margin)
{
    return leadingBytes(margin) + roundUp(bytes + margin, smallPage());
}

} // namespace

uint8_t* mapLargeTable(size_t bytes, size_t margin)
{
    const size_t lead = leadingBytes(margin);
    const size_t span = mappedBytes(bytes, margin);
    // A span smaller than bytes means that the sum wrapped around.
    if (bytes < kLargeTableMinimum || span < bytes)
        return nullptr;
    // Room to move the table onto a large-page boundary; what is not
    // needed is given back at once.
    const size_t reserve = span + kLargeTableMinimum;
    void* mapped = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    uint8_t* const first = static_cast<uint8_t*>(mapped);
    // With a 4 KiB lead and a mapping at 5 MiB, the table lands at 6 MiB and start 4 KiB below it;
    // the part before start is unmapped.
    const uintptr_t tableAddress = roundUp(reinterpret_cast<uintptr_t>(first) + lead, kLargeTableMinimum);
    uint8_t* const table = reinterpret_cast<uint8_t*>(tableAddress);
    uint8_t* const start = table - lead;
    uint8_t* const end = start + span;
    if (start > first)
        munmap(first, static_cast<size_t>(start - first));
    if (first + reserve > end)
        munmap(end, static_cast<size_t>(first + reserve - end));
    adviseLargePages(table, bytes);
    return table;
}

void unmapLargeTable(uint8_t* table, size_t bytes, size_t margin)
{
    // bytes and margin must be those given at mapping, or another range is unmapped.
    if (table != nullptr)
        munmap(table - leadingBytes(margin), mappedBytes(bytes, margin));
}

} // namespace platform
