#include "bitpredict/grell/command_word.h"

#include "platform/decimal_arg.h"

namespace grell {

CommandWord parseCommandWord(const char* word)
{
    CommandWord cw;
    for (const char* p = word; *p; ++p) {
        uint32_t unit = 0;
        switch (*p) {
        case 'c': cw.decompress = false; break;
        case 'd': cw.decompress = true; break;
        case 'f': cw.fast = true; break;
        case 'q': cw.quiet = true; break;
        case 'b': unit = 1; break;
        case 'k': unit = 1024; break;
        case 'm': unit = 1048576; break;
        default: break;
        }
        // The size is a signed 32-bit product that wraps, so "m4096" is 0.
        if (unit) cw.blockSize = int32_t(uint32_t(platform::leadingDecimal(p + 1)) * unit);
    }
    return cw;
}

} // namespace grell
