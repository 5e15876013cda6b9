#pragma once
// Byte streams, the aligned array and the error path of the archive-format
// library. Every library object reads and writes only through Reader and
// Writer, keeps its tables in Array<T>, and leaves every failed operation
// through reportError.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/large_table.h"
#include "platform/obtainable_memory.h"

namespace libtesk {

// What the program's reportError throws. The library itself only ever calls
// reportError; it never constructs or catches this except to carry an error
// across generated code.
class Error : public std::runtime_error {
public:
    explicit Error(const char* message) : std::runtime_error(message ? message : "") {}
};

// Defined by the program that links the library. Sets the program's error
// flag, prints "tesk error: %s\n" and throws; it never returns.
[[noreturn]] void reportError(const char* message);

class Reader {
public:
    // The next byte as 0..255, or -1 at the end of the input.
    virtual int get() = 0;
    // Up to n bytes into buf; the number stored.
    virtual int read(char* buf, int n);
    virtual ~Reader() {}
};

class Writer {
public:
    // Writes the low 8 bits of c; callers pass some bytes sign-extended.
    virtual void put(int c) = 0;
    virtual void write(const char* buf, int n);
    virtual ~Writer() {}
};

// Reads from a byte array without a bound of its own: its one user reads
// exactly the bytes it wrote there.
class MemoryReader : public Reader {
public:
    explicit MemoryReader(const char* p) : position(p) {}
    int get() override { return *position++ & 255; }
private:
    const char* position;
};

#if defined(__SANITIZE_ADDRESS__)
#define LIBTESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIBTESK_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(LIBTESK_ADDRESS_SANITIZER)
// The sanitizer watches the heap: there it sees every access past a table.
constexpr bool kTablesOnLargePages = false;
#else
constexpr bool kTablesOnLargePages = true;
#endif

// A zero-filled array of n * 2^e elements starting on a 64-byte
// boundary, with at least 64 zero bytes behind the last element.
template <typename T>
class Array {
public:
    explicit Array(uint64_t n = 0, int e = 0) { resize(n, e); }
    ~Array() { resize(0); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Discards the contents. Fails with "Array too big" when the size does
    // not fit in 64 bits, "Out of memory" when it cannot be had.
    void resize(uint64_t n, int e = 0);

    uint64_t size() const { return count; }
    T& operator[](uint64_t i) { return data[i]; }
    const T& operator[](uint64_t i) const { return data[i]; }
    T* begin() { return data; }
    const T* begin() const { return data; }

private:
    // Half of the 128 bytes of slack, before the data and after them.
    static constexpr size_t kSlack = 64;

    // Tables of a large page or more are read and written at random, a
    // whole large page at a time at first; smaller arrays come from the heap.
    static bool onLargePages(uint64_t n)
    {
        return kTablesOnLargePages && n * sizeof(T) >= platform::kLargeTableMinimum;
    }

    T* data = nullptr;
    uint64_t count = 0;
    int32_t offset = 0;
};

template <typename T>
void Array<T>::resize(uint64_t n, int e)
{
    for (int i = 0; i < e; ++i) {
        if (n >= (uint64_t(1) << 63))
            reportError("Array too big");
        n *= 2;
    }
    if (data != nullptr) {
        if (onLargePages(count))
            platform::unmapLargeTable(reinterpret_cast<uint8_t*>(data), count * sizeof(T), kSlack);
        else
            std::free(reinterpret_cast<char*>(data) - offset);
        data = nullptr;
        count = 0;
        offset = 0;
    }
    if (n == 0)
        return;
    if (n > (UINT64_MAX - 128) / sizeof(T))
        reportError("Array too big");
    const uint64_t bytes = n * sizeof(T) + 128;
    // calloc gives lazily zeroed pages, but Linux would grant far more than
    // the machine has and kill the process later; a header may ask for
    // anything, so refuse what can never fit.
    if (bytes > platform::obtainableMemoryBytes())
        reportError("Out of memory");
    char* block = nullptr;
    if (onLargePages(n)) {
        // The block's first half of the slack lies before the table, which
        // starts on a large page: an aligned block, offset 64.
        uint8_t* table = platform::mapLargeTable(n * sizeof(T), kSlack);
        if (table != nullptr)
            block = reinterpret_cast<char*>(table) - kSlack;
    } else {
        block = static_cast<char*>(std::calloc(bytes, 1));
    }
    if (block == nullptr)
        reportError("Out of memory");
    offset = 64 - static_cast<int32_t>(reinterpret_cast<uintptr_t>(block) & 63);
    data = reinterpret_cast<T*>(block + offset);
    count = n;
}

} // namespace libtesk
