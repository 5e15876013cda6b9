#pragma once

namespace tesk {

constexpr int kBuiltinModelsSize = 611;
extern const unsigned char builtinModels[kBuiltinModelsSize];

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
