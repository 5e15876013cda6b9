#pragma once
// First-hit substring searches of the text module. Lengths are 32-bit; an
// offset result of kNotFound (all bits set) or a null address means no
// occurrence, as does a pattern longer than the text. An empty pattern is
// found at the start of the text. Some switch from a table scan to a pair
// test for texts of at most kPairPathLimit bytes.

#include <cstdint>

namespace parvell {

constexpr uint32_t kNotFound = 0xFFFFFFFFu;
constexpr uint32_t kPairPathLimit = 960;

// Occurrences counted by Horspool_Pair_Count, never reset by it.
extern uint64_t Horspool_Pair_Hits;

uint32_t Horspool_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
uint32_t Horspool_Find_First_Byte(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
uint32_t Brute_Force_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
uint32_t Karp_Rabin_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);

const uint8_t* Pair_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
const uint8_t* Pair_Compare_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
const uint8_t* Horspool_Pair_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
// Adds every occurrence to Horspool_Pair_Hits; returns null.
const uint8_t* Horspool_Pair_Count(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);
const uint8_t* Quadruplet_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m);

// Zero-terminated text and pattern.
const uint8_t* Naive_Strstr(const uint8_t* text, const uint8_t* pattern);
const uint8_t* Old_Strstr(const uint8_t* text, const uint8_t* pattern);

} // namespace parvell
