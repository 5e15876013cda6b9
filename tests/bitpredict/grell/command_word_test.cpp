/*
 * Parses command words and checks the mode flags and the block size that come out, including
 * defaults, repeated letters, odd numbers and products that overflow 32 bits.
 */
#include <gtest/gtest.h>

#include "bitpredict/grell/command_word.h"

using namespace grell;

TEST(CommandWord, LettersAndSizes)
{
    // Letters are taken from left to right and the last one wins: "dc" compresses and "b17k1"
    // gives 1024. A missing number counts as 0, and unknown characters such as "x9" are skipped.
    // For m4096 the product is 4096 * 1048576 = 2^32, which leaves 0 in 32 bits.
    struct Case {
        const char* word;
        bool decompress, fast, quiet;
        int32_t blockSize;
    } cases[] = {
        {"c", false, false, false, 4194304},
        {"", false, false, false, 4194304},
        {"d", true, false, false, 4194304},
        {"cd", true, false, false, 4194304},
        {"dc", false, false, false, 4194304},
        {"cfm100q", false, true, true, 100 * 1048576},
        {"k4", false, false, false, 4096},
        {"b0", false, false, false, 0},
        {"b17k1", false, false, false, 1024},
        {"m4096", false, false, false, 0},        // wraps to 0
        {"m2048", false, false, false, INT32_MIN}, // wraps negative
        {"k-2", false, false, false, -2048},
        {"b 12", false, false, false, 12},
        {"bx", false, false, false, 0},
        {"dm1x9", true, false, false, 1048576},
    };
    for (const Case& c : cases) {
        const CommandWord cw = parseCommandWord(c.word);
        EXPECT_EQ(cw.decompress, c.decompress) << c.word;
        EXPECT_EQ(cw.fast, c.fast) << c.word;
        EXPECT_EQ(cw.quiet, c.quiet) << c.word;
        EXPECT_EQ(cw.blockSize, c.blockSize) << c.word;
    }
}
