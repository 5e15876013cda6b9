#include "tests/format/predictor_fixture.h"

#include "format/compressor.h"

namespace predictortest {

std::string levelHeader(int level)
{
    const uint8_t* entry = libtesk::builtInLevelHeaders;
    for (int k = 1;; ++k) {
        const int length = entry[0] + 256 * entry[1];
        if (length == 0)
            return "";
        if (k == level)
            return std::string(reinterpret_cast<const char*>(entry), length + 2);
        entry += length + 2;
    }
}

} // namespace predictortest
