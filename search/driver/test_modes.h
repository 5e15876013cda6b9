#pragma once
// The benchmark's tests, one per mode of the argument count. Each prints its
// report on standard output and returns the program's exit code.

#include <cstdint>

namespace vornax {

struct Text {
    const unsigned char* bytes;
    int32_t length;
};

// Bytes of the typed pattern's buffer, and the longest pattern it keeps.
constexpr int kPatternBufferSize = 2024;
constexpr int kLongestTypedPattern = 2019;

int keyboardTest(const Text& text, char* patternBuffer);
int dumboTest(const Text& text, char* patternBuffer);
// The 6x2, 25 and 52 tests, one after another.
int tableTests(const Text& text);
int test49(const Text& text);

} // namespace vornax
