/*
 * Holds the last lines of both corpora as constant string tables, for printing, for appending to a
 * generated text and for joining into one paragraph.
 */
#include "search/corpus/closing_lines.h"

namespace vornax {

// The breaks fall inside sentences: "how to make it" starts in the first entry and ends in the
// second, so it is whole only once the lines are joined.
const char* const Closing_Lines[kClosingLineCount] = {
    "           If you have read through all the preceding chapters, you should have a pretty good idea on how to",
    "           make it a daily habit. What use you will put it to is up to you. This is the largest ever body of",
    "           understanding and knowledge on meditation and its techniques, so much more, a complete, and a new",
    "           way of life. The purpose of this Zuno Books on CD-ROM is to provide access to Zuno's words,",
    "           ideas and vision, and to make them available to as many people as possible within an electronic",
    "           repository for everyone.",
};

const char* const Dna_Closing_Lines[kDnaLineCount] = {
    "AGATTTTAAAGATTTTCTTTTTTTTTGACATAGAATCTTATGGAGGCTGAGAAATAATTTTTTTTCTATT",
    "TTATTCTTCAGCCCCAGGTGTTTGCTTTTGCAGATTCTTGAGCACATTGAGAGCCTCCAAGGCATGGAGT",
    "GGGGTGCCTGAAGTT",
};

} // namespace vornax
