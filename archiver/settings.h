#pragma once
// The program settings every part of tesk reads. main writes them before
// any job thread starts; afterwards only errorFlag changes, and only to set.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tesk {

struct ProgramSettings {
    int threadCount = 1;
    int modelNumber = 1;
    int64_t blockSize = -2;          // -2 unset, -1 solid, 0 one piece per file
    const char* configName = nullptr;
    bool force = false;
    bool runHcomp = false;
    bool noTags = false;
    bool noTest = false;
    bool recurse = false;
    bool verbose = false;
    std::atomic<bool> errorFlag{false};
    // A file that exists could not be read to compare: its archived
    // segments stay, the rest of the command is done, and it exits with 1.
    bool inputUnread = false;
    const char* hcompHeader = nullptr;
    const char* pcompHeader = nullptr;
    const char* preprocessCommand = nullptr;
    std::string archiveName;
    // The words after the options: word 0 is the command, 1 the archive.
    std::vector<std::string> words;

    char command() const { return words.empty() ? 0 : words[0][0]; }
    // Word i, or an empty text when there is none.
    std::string word(size_t i) const { return i < words.size() ? words[i] : std::string(); }
};

extern ProgramSettings settings;

// Largest piece the BWT models can hold: 2^28 - 257 keeps the header's size
// exponents within 28 bits.
constexpr int64_t kMaxBwtBlock = 268435199;

} // namespace tesk
