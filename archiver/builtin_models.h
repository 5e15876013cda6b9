#pragma once

namespace tesk {

// Seven built-in headers: entries 1, 6 and 7 are the library's compression
// levels 1 to 3, entries 2 to 5 the -m1 and -m2 block headers and the pcomp
// programs that undo their transforms. As one table of entries behind their
// lengths and a final length of 0 they would take 611 bytes.
constexpr int kBuiltinModelCount = 7;
constexpr int kBuiltinModelsSize = 611;

// Points header at built-in entry n (1..7) and returns its total size
// (length field included); 0 and a null pointer when there is no entry n.
int selectModel(int n, const char** header);

// Stored length of a header (its first two bytes, little-endian).
inline int headerLength(const char* header)
{
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header);
    return h[0] + 256 * h[1];
}

} // namespace tesk
