/*
 * Starts tarvik8 for the tests and gives them archives and trees to compare. The ways of starting
 * it fill an Invocation and end in the one tarvik overload that hands it to suite::runProgram.
 * ArchiveBuilder appends records to a single string and entries steps over the same layout, so a
 * change in a record's size has to be made in both. readTree and makeDeepTree open each folder
 * from its parent's descriptor, while makeFile goes by whole paths.
 */
#include "tests/fastarc/tarvik_support.h"

#include "fastarc/codec/falvex.h"
#include "fastarc/text_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik_test {

const std::string kClear = "\r" + std::string(58, ' ') + "\r";
const std::string kBanner = "Tavolen_PTHREADed rev. 0++ - threaded wrapper of tarvik\n\n";

std::string fatalLine(const std::string& message)
{
    // The extra carriage returns around kClear count, since tests compare standard error byte for
    // byte; a skip message has kClear alone before "tarvik: ".
    return "\r" + kClear + "\rtarvik: " + message + "\n";
}

suite::RunResult tarvik(const Invocation& run)
{
    suite::RunOptions o;
    o.args = run.args;
    o.workDir = run.workDir;
    o.stdinData = run.stdinData;
    o.fileSizeLimit = run.fileSizeLimit;
    return suite::runProgram(run.program, o);
}

suite::RunResult tarvik(const std::string& workDir, std::vector<std::string> args)
{
    Invocation run;
    run.args = std::move(args);
    run.workDir = workDir;
    return tarvik(run);
}

suite::RunResult throughShell(const std::string& workDir, const std::string& commandLine)
{
    Invocation run;
    run.workDir = workDir;
    run.program = "/bin/sh";
    // The shell takes the word after the -c text as $0, so the program's path needs no quoting of
    // its own. exec puts tarvik8 in the shell's place, and the exit code is its own.
    run.args = {"-c", "exec \"$0\" " + commandLine, suite::programPath("tarvik8")};
    return tarvik(run);
}

// Rewrites run in place, so call it once per Invocation: as root, a second call would wrap setpriv
// in setpriv. When it returns false, run is unchanged.
bool asUnprivilegedUser(Invocation& run)
{
    if (geteuid() != 0)
        return true;
    const char* const setpriv = "/usr/bin/setpriv";
    if (access(setpriv, X_OK) != 0)
        return false;
    // The program's path has to go into the arguments before run.program is overwritten below.
    run.args.insert(run.args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", suite::programPath(run.program)});
    run.program = setpriv;
    return true;
}

bool setprivFailed(const suite::RunResult& r)
{
    // rfind with position 0 only tests the prefix: an error of setpriv starts with its own name,
    // one of tarvik8 does not.
    return geteuid() == 0 && r.err.rfind("setpriv", 0) == 0;
}

std::string u32(uint32_t v)
{
    std::string s;
    // Lowest byte first, whatever the host's order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

std::string u64(uint64_t v)
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

uint32_t adler(const std::string& bytes)
{
    return tarvik::adler32(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

std::string codecChunk(const std::string& data, int level)
{
    // One state serves all calls, so they have to come one at a time.
    static falvex::CompressState state;
    std::string out(data.size() + falvex::FVX_DESTINATION_SLACK, '\0');
    const uint32_t c = falvex::fvx_compress(level, state, reinterpret_cast<const uint8_t*>(data.data()),
                                            reinterpret_cast<uint8_t*>(out.data()),
                                            static_cast<uint32_t>(data.size()));
    // The buffer was sized for the worst case; only the c bytes that were written are kept.
    out.resize(c);
    return out;
}

// 8 bytes of signature and 8 of chunk size make the 16-byte header that entries skips.
ArchiveBuilder::ArchiveBuilder(uint64_t chunkSize) : data_("tarvik10" + u64(chunkSize)) {}

ArchiveBuilder& ArchiveBuilder::dir(const std::string& name)
{
    // The length leaves out the closing zero byte: "d" is stored as D, 01 00 00 00, d, 00, which
    // is 7 bytes.
    data_ += "D" + u32(static_cast<uint32_t>(name.size())) + name + std::string(1, '\0');
    return *this;
}

ArchiveBuilder& ArchiveBuilder::leave()
{
    data_ += "U";
    return *this;
}

ArchiveBuilder& ArchiveBuilder::file(const std::string& name)
{
    data_ += "F" + u32(static_cast<uint32_t>(name.size())) + name + std::string(1, '\0');
    return *this;
}

ArchiveBuilder& ArchiveBuilder::chunk(uint64_t offset, const std::string& data, int level)
{
    return rawChunk(offset, codecChunk(data, level));
}

ArchiveBuilder& ArchiveBuilder::rawChunk(uint64_t offset, const std::string& codecBytes)
{
    // 8 bytes of marker, 8 of offset and 4 of sum put the codec bytes at 20. The sum is taken over
    // the compressed bytes, not over the data they hold.
    data_ += "NEWBNEWB" + u64(offset) + u32(adler(codecBytes)) + codecBytes;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::end()
{
    data_ += "ENDSENDS" + u64(0);
    return *this;
}

ArchiveBuilder& ArchiveBuilder::bytes(const std::string& raw)
{
    data_ += raw;
    return *this;
}

// Expects well-formed records: at() throws std::out_of_range when a number or a chunk marker would
// lie past the end.
std::vector<std::string> entries(const std::string& archive)
{
    std::vector<std::string> out;
    auto number = [&](size_t at, int width) {
        uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(archive.at(at + i));
        return v;
    };
    size_t at = 16;
    while (at < archive.size()) {
        const char tag = archive[at];
        if (tag == 'U') {
            out.push_back("U");
            ++at;
            continue;
        }
        const size_t length = number(at + 1, 4);
        out.push_back(std::string(1, tag) + " " + archive.substr(at + 5, length));
        // Tag and length take 5 bytes, the name length bytes, and the zero after it one more.
        at += 5 + length + 1;
        if (tag != 'F')
            continue;
        // A file's records are told apart by one letter: "NEWBNEWB" starts a chunk and "ENDSENDS"
        // ends the file.
        while (archive.at(at) == 'N') {
            const uint8_t flags = static_cast<uint8_t>(archive.at(at + 20));
            // Bit 2 of the first codec byte tells whether the compressed size takes 4 bytes or 1.
            // That size counts the codec's own header, so a size of 40 moves on by 60.
            at += 20 + ((flags & 2) ? number(at + 21, 4) : number(at + 21, 1));
        }
        at += 16;
    }
    return out;
}

namespace {

std::string readAt(int dirFd, const std::string& name)
{
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + name);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return out;
}

// Folder by folder through open descriptors, so that trees deeper than the
// system's path limit are read whole.
void walk(int dirFd, const std::string& rel, std::map<std::string, std::string>& out)
{
    // From here the stream owns dirFd and closedir closes it, so callers must not close it
    // themselves.
    DIR* d = fdopendir(dirFd);
    if (d == nullptr)
        throw std::runtime_error("cannot read " + rel);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string relPath = rel.empty() ? name : rel + "/" + name;
        struct stat st {};
        fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlinkat(dirfd(d), name.c_str(), target, sizeof target);
            // readlinkat writes no terminating zero, so the length has to come from n.
            out[relPath] = "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            out[relPath] = "<dir>";
            const int child = openat(dirfd(d), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child < 0)
                throw std::runtime_error("cannot read " + relPath);
            walk(child, relPath, out);
        } else {
            out[relPath] = readAt(dirfd(d), name);
        }
    }
    closedir(d);
}

} // namespace

std::map<std::string, std::string> readTree(const std::string& root)
{
    std::map<std::string, std::string> out;
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + root);
    walk(fd, "", out);
    return out;
}

std::string makeDeepTree(const std::string& root, int depth, const std::string& folderName)
{
    mkdir(root.c_str(), 0777);
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string rel;
    for (int level = 0; level < depth && fd >= 0; ++level) {
        // The level's digits replace as many characters, which keeps the names equally long: level
        // 12 of "folder" is "12lder". folderName must have at least as many characters as the
        // largest level has digits, or substr throws.
        const std::string name = std::to_string(level) + folderName.substr(std::to_string(level).size());
        mkdirat(fd, name.c_str(), 0777);
        const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Closing the parent as soon as the child is open keeps the number of descriptors the same
        // at any depth.
        close(fd);
        fd = child;
        rel += (rel.empty() ? "" : "/") + name;
        const int file = openat(fd, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const std::string content = "level " + std::to_string(level) + "\n";
        if (file < 0 || write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            throw std::runtime_error("cannot make " + rel);
        close(file);
    }
    if (fd < 0)
        throw std::runtime_error("cannot make " + rel);
    close(fd);
    return rel;
}

void makeFile(const std::string& path, const std::string& content)
{
    // Makes each parent in turn: "/t/a/b" gives "/t" and "/t/a". The search starts at 1 to pass
    // over a leading slash, and mkdir failing on a folder that exists is ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
    suite::writeFile(path, content);
}

} // namespace tarvik_test
