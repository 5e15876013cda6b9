/*
 * Turns the argument list into ProgramSettings in two stages: a loop takes the leading words that
 * begin with a dash, then the remaining words are checked as a command with its arguments. The
 * block size is settled last, because its default and its limit depend on the model, whatever
 * order the options came in.
 */
#include "archiver/command_line.h"

#include "platform/decimal_arg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tesk {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -bN: N million bytes, fractions allowed. Sizes beyond 64 bits are refused
// rather than left to an undefined conversion.
bool parseBlockSize(const char* rest, const char* word, int64_t& blockSize)
{
    if (isDigit(rest[0])) {
        // The 0.25 makes up for a product that rounds to just below a whole number before the cast
        // drops the fraction: -b1.5 gives 1500000.25, stored as 1500000.
        const double value = std::strtod(rest, nullptr) * 1000000.0 + 0.25;
        if (!(value < 9.2e18))
            return false;
        blockSize = static_cast<int64_t>(value);
        return true;
    }
    if (std::strlen(word) >= 3 && word[2] == 's') {
        blockSize = -1;
        return true;
    }
    return false;
}

// count includes the command letter itself, so a and d need two more words.
bool needsWords(char command, size_t count)
{
    switch (command) {
    case 'a': case 'd': return count >= 3;
    case 'c': case 'u': case 'x': return count >= 2;
    case 'l': case 'r': case 't': return count >= 1;
    default: return false;
    }
}

} // namespace

bool parseCommandLine(int argc, const char* const* argv, ProgramSettings& s)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* word = argv[i];
        const char* rest = word + (word[1] != '\0' ? 2 : 1);
        switch (word[1]) {
        case 'b':
            if (!parseBlockSize(rest, word, s.blockSize))
                return false;
            break;
        case 'f': s.force = true; break;
        case 'h': s.runHcomp = true; break;
        case 'n': s.noTags = true; break;
        case 'q': s.noTest = true; break;
        case 'r': s.recurse = true; break;
        case 'v': s.verbose = true; break;
        case 'm':
            if (isDigit(rest[0])) {
                s.modelNumber = platform::leadingDecimal(rest);
            } else {
                s.configName = rest;
                s.modelNumber = 0;
            }
            break;
        case 't': s.threadCount = platform::leadingDecimal(rest); break;
        default: return false;
        }
    }
    s.words.assign(argv + i, argv + argc);
    if (s.words.empty() || s.words[0].size() != 1)
        return false;
    if (!needsWords(s.words[0][0], s.words.size()))
        return false;
    // -2 can only be a value s came in with: parseBlockSize yields -1 for -bs and otherwise
    // nothing below 0.
    if (s.blockSize == -2)
        s.blockSize = (s.modelNumber == 1 || s.modelNumber == 2) ? 16000000 : 0;
    if (s.configName == nullptr && (s.modelNumber < 1 || s.modelNumber > 4))
        return false;
    if (s.threadCount < 1)
        s.threadCount = 1;
    if (s.threadCount > 64)
        s.threadCount = 64;
    // This also catches -bs and -b0: their -1 and 0 become kMaxBwtBlock.
    if ((s.modelNumber == 1 || s.modelNumber == 2)
        && (s.blockSize < 1 || s.blockSize > kMaxBwtBlock)) {
        std::fprintf(stderr, "Setting max block size for -m1 or -m2 to -b%1.6f\n",
                     kMaxBwtBlock / 1000000.0);
        s.blockSize = kMaxBwtBlock;
    }
    return true;
}

} // namespace tesk
