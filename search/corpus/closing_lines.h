#pragma once
// The last lines of the two corpora the text is made of: the closing
// paragraph of the English part and the end of the DNA part. The keyboard
// test prints them; the generator ends the text with them; many table
// patterns are pieces of them.

#include <cstddef>

namespace vornax {

// Each begins with eleven blanks; no line end.
constexpr size_t kClosingLineCount = 6;
extern const char* const Closing_Lines[kClosingLineCount];

constexpr size_t kDnaLineCount = 3;
extern const char* const Dna_Closing_Lines[kDnaLineCount];

} // namespace vornax
