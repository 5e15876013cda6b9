#pragma once
// The front end's byte streams over stdio files and strings.

#include "format/streams.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tesk {

// A file as Reader and Writer. A null FILE* means "not open". Reads and
// writes report nothing themselves; writers check failed() when done.
class File : public libtesk::Reader, public libtesk::Writer {
public:
    explicit File(FILE* f = nullptr) : file(f) {}
    ~File() override { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int get() override
    {
        const int c = getc_unlocked(file);
        return c == EOF ? -1 : c;
    }
    void put(int c) override { putc_unlocked(c & 255, file); }
    // Whole buffers (the machine flushes 16384 bytes at a time) in one call.
    void write(const char* buf, int n) override
    {
        if (n > 0)
            std::fwrite(buf, 1, static_cast<size_t>(n), file);
    }

    // Closes the file; false when a write to it failed (ferror or fclose).
    bool close();
    bool failed() const { return file != nullptr && std::ferror(file) != 0; }

    FILE* file;
};

// A File that counts the bytes read and written.
class FileCount : public libtesk::Reader, public libtesk::Writer {
public:
    explicit FileCount(FILE* f = nullptr) : file(f) {}
    ~FileCount() override { close(); }
    FileCount(const FileCount&) = delete;
    FileCount& operator=(const FileCount&) = delete;

    int get() override
    {
        const int c = getc_unlocked(file);
        if (c == EOF) {
            // a failed read looks like the end to the reader; kept for its owner
            if (std::ferror(file))
                readError = errno;
            return -1;
        }
        ++count;
        return c;
    }
    void put(int c) override
    {
        putc_unlocked(c & 255, file);
        ++count;
    }

    bool close();
    bool failed() const { return file != nullptr && std::ferror(file) != 0; }

    FILE* file;
    int64_t count = 0;
    int readError = 0; // errno of the last read that failed, 0 when none did
};

// Reads count bytes from p.
class StringReader : public libtesk::Reader {
public:
    StringReader(const char* p, int n) : next(reinterpret_cast<const unsigned char*>(p)), count(n) {}
    int get() override
    {
        if (count <= 0)
            return -1;
        --count;
        return *next++;
    }

private:
    const unsigned char* next;
    int count;
};

// Collects the bytes written into a string its owner reads.
class StringWriter : public libtesk::Writer {
public:
    void put(int c) override { text += static_cast<char>(c & 255); }
    std::string text;
};

} // namespace tesk
