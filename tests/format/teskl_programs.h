#pragma once
// Building block headers and TESKL programs for the library's tests.
#include <string>

#include "format/compressor.h"
#include "format/teskl_machine.h"
#include "tests/format/byte_streams.h"

namespace formattest {

// A header without components: sizes, an empty component list, the code and
// its final 0.
inline std::string programHeader(const std::string& code, int hbits = 2, int mbits = 2)
{
    const size_t length = 5 + 1 + code.size() + 1;
    std::string h;
    h += static_cast<char>(length & 255);
    h += static_cast<char>(length >> 8);
    h += static_cast<char>(hbits);
    h += static_cast<char>(mbits);
    h += static_cast<char>(hbits);
    h += static_cast<char>(mbits);
    h += '\0';
    h += '\0';
    h += code;
    h += '\0';
    return h;
}

// The built-in level header k (1..3), its length field included.
inline std::string levelHeader(int level)
{
    return std::string(reinterpret_cast<const char*>(libtesk::builtInLevelHeader(level)),
                       static_cast<size_t>(libtesk::builtInLevelHeaderSize(level)));
}

inline void load(libtesk::TesklMachine& m, const std::string& header)
{
    StringReader r(header);
    m.readHeader(r);
    m.initForHcomp();
}

} // namespace formattest
