#pragma once
// Reader and Writer over std::string for the library's tests.
#include <string>

#include "format/streams.h"

namespace formattest {

class StringReader : public libtesk::Reader {
public:
    explicit StringReader(std::string bytes) : data(std::move(bytes)) {}
    int get() override { return position < data.size() ? static_cast<unsigned char>(data[position++]) : -1; }
    size_t position = 0;
    std::string data;
};

class StringWriter : public libtesk::Writer {
public:
    void put(int c) override { data.push_back(static_cast<char>(c)); }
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
