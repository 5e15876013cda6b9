/*
 * Runs the program in a temporary directory and turns trees, checksums and listings into plain
 * values that tests can compare. A tree is a map from relative name to bytes, so one written with
 * writeTree can be compared directly with what readTree finds after extraction. listedChecksum
 * computes from the bytes what listedRows cuts out of the printed text.
 */
#include "tesk_e2e_support.h"

#include "format/sha1.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace tesk_test {

suite::RunResult tesk(const suite::TempDir& dir, std::vector<std::string> args, int64_t fileSizeLimit,
                      const std::string& workDir)
{
    suite::RunOptions o;
    o.args = std::move(args);
    o.workDir = workDir.empty() ? dir.path() : workDir;
    o.stdinFromDevNull = true;
    o.fileSizeLimit = fileSizeLimit;
    // A fixed processor count and temporary directory keep a run independent of the machine and
    // the caller's environment.
    o.env = {{"NUMBER_OF_PROCESSORS", "4"}, {"TMPDIR", dir.path()}};
    o.unsetEnv = {"TEMP"};
    return suite::runProgram("tesk", o);
}

void writeTree(const std::string& root, const Tree& tree)
{
    for (const auto& [name, bytes] : tree) {
        const std::filesystem::path p = std::filesystem::path(root) / name;
        std::filesystem::create_directories(p.parent_path());
        suite::writeFile(p.string(), bytes);
    }
}

Tree readTree(const std::string& root)
{
    Tree tree;
    // A missing root gives an empty tree; the directory iterator would throw instead.
    if (!std::filesystem::exists(root))
        return tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            tree[std::filesystem::relative(e.path(), root).string()] = suite::readFile(e.path().string());
    return tree;
}

std::string listedChecksum(const std::string& bytes)
{
    libtesk::Sha1 sha1;
    for (char c : bytes)
        sha1.put(static_cast<unsigned char>(c));
    const char* d = sha1.digest();
    char text[9];
    // Where char is signed, a byte such as 0xc2 would widen to ffffffc2 and print eight digits;
    // the mask keeps two. Four bytes make 8 digits, plus the terminator.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", d[0] & 255, d[1] & 255, d[2] & 255, d[3] & 255);
    return text;
}

std::map<std::string, std::string> listedRows(const std::string& listing)
{
    // "%6s%12.0f%12.0f " then 8 checksum characters, a blank, the status
    // and the name; two header lines come first.
    constexpr size_t checksumAt = 6 + 12 + 12 + 1;
    // The checksum starts at column 31 and the name at 41. Lines of 41 characters or fewer hold no
    // name and are skipped.
    constexpr size_t nameAt = checksumAt + 8 + 2;
    std::map<std::string, std::string> rows;
    std::istringstream in(listing);
    std::string line;
    for (int header = 0; header < 2 && std::getline(in, line); ++header) {
    }
    while (std::getline(in, line))
        if (line.size() > nameAt)
            rows[line.substr(nameAt)] = line.substr(checksumAt, 8);
    return rows;
}

int countLines(const std::string& text, const std::string& needle)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos)
            ++n;
    return n;
}

} // namespace tesk_test
