#pragma once
#include <cstdint>

namespace grell {

struct CommandWord {
    bool decompress = false;
    bool fast = false;
    bool quiet = false;
    int32_t blockSize = 4194304;
};

// Reads the command letters left to right; the last of c/d and of the
// size letters wins, everything else (the digits too) is passed over.
CommandWord parseCommandWord(const char* word);

} // namespace grell
