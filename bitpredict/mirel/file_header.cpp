/*
 * Packs the header in eight bytes: two letters, version 1, option digit, big-endian size.
 */
#include "bitpredict/mirel/file_header.h"

namespace mirel {

std::string encodeHeader(const FileHeader& h)
{
    std::string s = "mR";
    s += char(1);
    s += h.option;
    for (int shift = 24; shift >= 0; shift -= 8) s += char(uint8_t(h.size >> shift));
    return s;
}

} // namespace mirel
