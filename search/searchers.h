#pragma once
// Every search function of the benchmark. All take the text, the pattern,
// the text length n and the pattern length m, in that order, and read only
// the n text bytes and the m pattern bytes, except where a comment says a
// function scans on to a zero byte. The patterns of the benchmark have at
// least one byte; an empty pattern finds nothing here rather than looping.
//
// Counting forms add one to Search_Hits per occurrence (overlapping ones
// included), return 0 and report their skips when they take a table path.
// First-hit forms return the leftmost occurrence or nullptr.

#include <cstdint>

namespace vornax {

using Byte = unsigned char;

// --- the Velantis family -------------------------------------------------
const Byte* Velantis_Quadruplet_6pp(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
// For n <= 960 and m >= 4 this one scans the text as a zero-terminated
// string, up to its first zero byte, which the caller must provide.
const Byte* Velantis_Quadruplet_7Tambrel_first(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7orvo(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7pellor(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7brask(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7Tambrel(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7Veskar(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7Veskarx64(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7Corvane(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7Quessarin(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Velantis_Quadruplet_7Quessarin_x64(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);

// --- classic searchers ---------------------------------------------------
int Boyer_Moore_Flensburg(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int BNDM_32(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int Brute_Force_Dummy(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);

// --- whole-text searchers of the driver's own tests ----------------------
int Two_Way(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);
int BNDM_64(const Byte* text, const Byte* pattern, uint32_t n, uint32_t m);

// --- first-hit line searchers of the line-by-line test -------------------
// They count no skips and print nothing. n is the line length L.
// These three scan from the line start to the first zero byte and ignore n;
// the pattern must be zero-terminated.
const Byte* strstr_Microsoft(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
const Byte* strstr_GNU_C_Library(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
// Checks m <= n, then (for m >= 4) scans to the first zero byte.
const Byte* Velantis_Tovin_8Triplet(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
const Byte* Velantis_Doublet(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
const Byte* Velantis_Quadruplet(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
const Byte* Velantis_Quadruplet_7_line(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
const Byte* Velantis_Quadruplet_8Triplet(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);
const Byte* BNDM_32_line(const Byte* line, const Byte* pattern, uint32_t n, uint32_t m);

using CountingSearcher = int (*)(const Byte*, const Byte*, uint32_t, uint32_t);
using FirstHitSearcher = const Byte* (*)(const Byte*, const Byte*, uint32_t, uint32_t);

} // namespace vornax
