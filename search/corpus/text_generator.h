#pragma once
// Makes the benchmark's text: CRLF lines of English-like words with every
// table pattern planted in them (all but "grmbl", kept absent on purpose),
// lines of 960 and 961 bytes before the line feed (the line searchers'
// table threshold) and longer ones, a few bytes of 128 and above, then the
// closing paragraph, then a DNA section ending with the quoted DNA lines.
// The same size and seed always give the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornax {

struct GeneratedText {
    std::string bytes;
    size_t dnaOffset = 0; // where the DNA section (its header line) begins
};

// Smallest size that still holds every planted pattern and line kind.
constexpr size_t kMinGeneratedSize = 64 * 1024;
// The size of the English corpus the keyboard test names.
constexpr size_t kFullGeneratedSize = 206908949;
constexpr uint64_t kDefaultSeed = 2012;

// size must be at least kMinGeneratedSize.
GeneratedText generateText(size_t size, uint64_t seed = kDefaultSeed);

// The six closing lines without their leading blanks, joined with single
// blanks: the paragraph many table patterns are cut from.
const std::string& closingParagraph();

} // namespace vornax
