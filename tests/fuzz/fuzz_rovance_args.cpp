// Command-line words of haldor and Rovance, from arbitrary bytes.
#include "platform/decimal_arg.h"
#include "puzzles/rovance/rovance_main.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy supplies the terminating zero that data lacks; a zero byte inside the input ends
    // the word early.
    const std::string word(reinterpret_cast<const char*>(data), size);
    const int32_t width = platform::leadingDecimal(word.c_str());
    (void)width;
    const int32_t square = rovance::parse_square(word.c_str());
    // Both 0 and 64 pass; the other two results are not checked.
    if (square < 0 || square > 64)
        __builtin_trap();
    (void)rovance::parse_mode(word.c_str());
    return 0;
}
