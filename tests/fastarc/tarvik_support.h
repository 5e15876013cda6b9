#pragma once
// Shared pieces of tarvik's tests: running tarvik8, the exact texts it
// prints, building archives byte by byte, and trees on disk.

#include "tests/support/run_program.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik_test {

// A carriage return, 58 spaces, a carriage return.
extern const std::string kClear;

// What fatal prints for a message.
std::string fatalLine(const std::string& message);

struct Invocation {
    std::vector<std::string> args;
    std::string workDir;
    std::string stdinData;
    int64_t fileSizeLimit = -1;
    std::string program = "tarvik8";
};
suite::RunResult tarvik(const Invocation& run);
// The common case: arguments in a folder.
suite::RunResult tarvik(const std::string& workDir, std::vector<std::string> args);

// tarvik8 with the given arguments run from a shell, for redirections such
// as standard input from a file: throughShell(dir, "-dif . < a.tq").
suite::RunResult throughShell(const std::string& workDir, const std::string& commandLine);

// Permissions do not hold for root: as root the run goes through setpriv
// as nobody, so that an unreadable file or folder is one. False (the test
// should skip) when that cannot be done here; the folders the run uses must
// be open to everyone.
bool asUnprivilegedUser(Invocation& run);
// Whether a run made by asUnprivilegedUser failed in setpriv itself.
bool setprivFailed(const suite::RunResult& r);

// The banner that every run prints first.
extern const std::string kBanner;

// Archives made by hand, record by record.
class ArchiveBuilder {
public:
    explicit ArchiveBuilder(uint64_t chunkSize = 524288);
    ArchiveBuilder& dir(const std::string& name);
    ArchiveBuilder& leave();
    ArchiveBuilder& file(const std::string& name);
    // A chunk record holding data compressed at level (the sum is right).
    ArchiveBuilder& chunk(uint64_t offset, const std::string& data, int level = 1);
    // A chunk record with the given codec bytes and their correct sum.
    ArchiveBuilder& rawChunk(uint64_t offset, const std::string& codecBytes);
    ArchiveBuilder& end();
    ArchiveBuilder& bytes(const std::string& raw);
    const std::string& str() const { return data_; }
private:
    std::string data_;
};

std::string u32(uint32_t v);
std::string u64(uint64_t v);
std::string codecChunk(const std::string& data, int level);
uint32_t adler(const std::string& bytes);

// The entry records of an archive as "F name", "D name" and "U", chunk
// records skipped.
std::vector<std::string> entries(const std::string& archive);

// Files below root: relative path -> content; directories map to "<dir>",
// links (never followed) to "-> " and their target.
// Any depth: the walk goes through open folders.
std::map<std::string, std::string> readTree(const std::string& root);
// depth nested folders below root, each named like folderName (its first
// characters replaced by the level) and holding one f.txt; made through
// open folders, so deeper than the system's path limit if asked. Returns
// the path of the deepest folder relative to root.
std::string makeDeepTree(const std::string& root, int depth, const std::string& folderName);
void makeFile(const std::string& path, const std::string& content);

} // namespace tarvik_test
