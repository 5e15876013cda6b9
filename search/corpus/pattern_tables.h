#pragma once
// The four pattern tables of the benchmark's tests.

#include <cstddef>

namespace vornax {

// 8 rows of 2: row r is entries 2r and 2r+1.
constexpr size_t kDumboRows = 8;
extern const char* const Dumbo_Patterns[kDumboRows * 2];

constexpr size_t kPatterns52Count = 52;
extern const char* const Patterns_52[kPatterns52Count];

constexpr size_t kPatterns25Count = 25;
extern const char* const Patterns_25[kPatterns25Count];

constexpr size_t kPatterns49Count = 49;
extern const char* const Patterns_49[kPatterns49Count];

} // namespace vornax
