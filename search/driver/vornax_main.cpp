/*
 * Prints the heading, loads one fixed text file into a zeroed heap buffer, then runs the test
 * picked by the argument count and hands back its result as the exit code. A failed allocation or
 * load ends the run with 1 before any test starts. The skip-line writer is installed ahead of the
 * tests because the searchers themselves print nothing.
 */
#include "search/driver/vornax_main.h"

#include "search/driver/test_modes.h"
#include "search/driver/text_file.h"
#include "search/search_counters.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vornax {

namespace {

void printHeading()
{
    std::printf("strstr_VORNAX, revision 2012-Mar-06: a substring-search benchmark.\n");
    std::printf("Credits go to Boyer and Moore, to Horspool and to Sunday for their search algorithms.\n");
    std::printf("Usage: strstr_VORNAX.exe [anystring] [anystring] [anystring]\n");
    std::printf("Example1(keyboard test): strstr_VORNAX.exe\n");
    std::printf("Example2(DUMBO 8x2 test): strstr_VORNAX.exe go\n");
    std::printf("Example3(6x2 and 52 tests): strstr_VORNAX.exe go go\n");
    std::printf("Example4(49 test; 64bit!): strstr_VORNAX.exe go go go\n");
}

void printSkipLine(int64_t percent, uint32_t skips)
{
    std::printf("Skip-Performance(bigger-the-better): %" PRId64 "%%, %d skips/iterations\n", percent,
                int32_t(skips));
}

} // namespace

int vornax_main(int argc, char** /*argv*/)
{
    printHeading();
    // The slack stays zero, so every text is followed by zero bytes.
    std::unique_ptr<unsigned char, decltype(&std::free)> owner(
        static_cast<unsigned char*>(std::calloc(kTextBufferSize + kTextSlack, 1)), &std::free);
    unsigned char* buffer = owner.get();
    if (!buffer) {
        std::puts("strstr_VORNAX: Needed memory allocation denied!\n");
        return 1;
    }
    const LoadResult loaded = loadText("strstr_VORNAX.TXT", buffer);
    switch (loaded.status) {
    case LoadStatus::Loaded:
        break;
    case LoadStatus::CannotOpen:
        std::printf("strstr_VORNAX: Can't open 'strstr_VORNAX.TXT' file.\n");
        return 1;
    // Here loaded.length is still 0, since the size check comes before any read; only fileLength
    // tells how big the file is.
    case LoadStatus::TooBig:
        std::printf("strstr_VORNAX: 'strstr_VORNAX.TXT' has %" PRId64
                    " bytes; at most %zu fit the text buffer.\n",
                    loaded.fileLength, kLongestText);
        return 1;
    case LoadStatus::ReadFailed:
        std::printf("strstr_VORNAX: Can't read 'strstr_VORNAX.TXT' file.\n");
        return 1;
    }
    setSkipLineWriter(printSkipLine);

    // Text only borrows the buffer. The owner frees it when this function returns, which is after
    // the chosen test has finished.
    const Text text{buffer, loaded.length};
    char patternBuffer[kPatternBufferSize];
    patternBuffer[0] = 0;
    // argc includes the program name, so case 1 means no arguments. Five or more run no test and
    // still return 0.
    switch (argc) {
    case 1:
        return keyboardTest(text, patternBuffer);
    case 2:
        return dumboTest(text, patternBuffer);
    case 3:
        return tableTests(text);
    case 4:
        return test49(text);
    default:
        return 0;
    }
}

} // namespace vornax
