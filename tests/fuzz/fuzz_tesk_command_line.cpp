// tesk's command line from arbitrary words (the input cut at its zero
// bytes): a line is either refused, for the usage text, or leaves settings
// that every later phase may rely on.
#include "archiver/command_line.h"
#include "archiver/settings.h"

#include "tests/fuzz/tesk_quiet_target.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words = {"tesk"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0)
        words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);

    tesk::ProgramSettings s;
    s.threadCount = 4; // as detected
    if (!tesk::parseCommandLine(static_cast<int>(words.size()), argv.data(), s))
        return 0;

    // Accepted: a command of one letter, with an archive word for all but
    // l, r and t (main reads it unchecked), options only before it, and
    // settings inside their ranges.
    if (s.words.empty() || s.words[0].size() != 1 || std::strchr("acdlrtux", s.command()) == nullptr)
        __builtin_trap();
    if (std::strchr("lrt", s.command()) == nullptr && s.words.size() < 2)
        __builtin_trap();
    if ((s.command() == 'a' || s.command() == 'd') && s.words.size() < 3)
        __builtin_trap();
    if (s.words.size() >= words.size() || s.words[0] != words[words.size() - s.words.size()])
        __builtin_trap();
    for (size_t i = 1; i < words.size() - s.words.size(); ++i)
        if (words[i].empty() || words[i][0] != '-')
            __builtin_trap();
    if (s.threadCount < 1 || s.threadCount > 64)
        __builtin_trap();
    if (s.blockSize < -1)
        __builtin_trap();
    if (s.configName == nullptr && (s.modelNumber < 1 || s.modelNumber > 4))
        __builtin_trap();
    if ((s.modelNumber == 1 || s.modelNumber == 2) && (s.blockSize < 1 || s.blockSize > tesk::kMaxBwtBlock))
        __builtin_trap();
    return 0;
}
