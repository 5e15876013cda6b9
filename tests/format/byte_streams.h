/*
 * In-memory streams that let the library read from and write to strings, with a cursor and a
 * buffer left public so tests can inspect them.
 */
#pragma once
// Reader and Writer over std::string for the library's tests and benchmark.
#include <algorithm>
#include <string>

#include "format/streams.h"

namespace formattest {

class StringReader : public libtesk::Reader {
public:
    explicit StringReader(std::string bytes) : data(std::move(bytes)) {}
    // The cast keeps byte 0xFF as 255, distinct from -1 at the end.
    int get() override { return position < data.size() ? static_cast<unsigned char>(data[position++]) : -1; }
    int read(char* buf, int n) override
    {
        // A negative n becomes 0 before the conversion to size_t, which would otherwise make it
        // huge.
        const size_t count = std::min(static_cast<size_t>(n < 0 ? 0 : n), data.size() - position);
        data.copy(buf, count, position);
        position += count;
        return static_cast<int>(count);
    }
    size_t position = 0;
    std::string data;
};

class StringWriter : public libtesk::Writer {
public:
    void put(int c) override { data.push_back(static_cast<char>(c)); }
    void write(const char* buf, int n) override
    {
        // Zero or negative counts append nothing.
        if (n > 0)
            data.append(buf, static_cast<size_t>(n));
    }
    std::string data;
};

inline std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

} // namespace formattest
