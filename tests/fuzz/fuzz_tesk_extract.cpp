// tesk x on an arbitrary archive, as a user runs it: reading the index,
// the name changes of each form, the refusals, the planning of the jobs,
// their writing and the joining of pieces. Byte 0 chooses the form and the
// options; the rest is the archive, where "@W@" stands for the path of the
// folder around the work folder, so that inputs can name it absolutely.
//
// After each run: nothing was written beside the work folder (stored names
// with "..", absolute ones, drive letters and the like never lead out), the
// archive is as it was, no temporary file is left, and a run that ends
// with exit code 0 has written every file it was asked for, each
// one-segment file with the bytes its checksum names.
#include "archiver/archive_index.h"
#include "archiver/settings.h"
#include "archiver/tesk_main.h"

#include "format/sha1.h"

#include "tests/fuzz/scratch_tree.h"
#include "tests/fuzz/tesk_quiet_target.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum Form { ToStoredPaths, IntoFolder, AllToOneFile, OneFileTo };

constexpr char kArchive[] = "arc.tesk";

void resetSettings()
{
    tesk::settings.~ProgramSettings();
    new (&tesk::settings) tesk::ProgramSettings();
}

std::string systemPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

std::string baseName(const std::string& name)
{
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string sha1Of(const std::string& bytes)
{
    libtesk::Sha1 sha1;
    for (const char c : bytes)
        sha1.put(static_cast<unsigned char>(c));
    return std::string(sha1.digest(), 20);
}

// The index as x reads it, with the first record's empty name filled in.
tesk::SegmentList readIndex(const std::string& path)
{
    tesk::SegmentList records;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        tesk::readArchiveIndex(f, false, records);
        std::fclose(f);
    }
    resetSettings();
    if (!records.empty() && records[0].name.empty())
        records[0].name = "arc";
    return records;
}

// Exit code 0 says that every file asked for is on disk as a whole.
void checkSuccess(Form form, const std::string& work, const std::string& archive)
{
    const tesk::SegmentList records = readIndex(archive);
    if (form == AllToOneFile || form == OneFileTo) {
        bool asked = form == AllToOneFile && !records.empty();
        for (const tesk::SegmentInfo& r : records)
            asked = asked || (form == OneFileTo && systemPath(r.name) == "a");
        if (asked && !isRegularFile(work + "/out"))
            __builtin_trap();
        return;
    }
    // Names that lead to one file write it once, with the last of them in
    // archive order (a file added twice): walk backwards and check the
    // bytes of the first record met for each file.
    std::set<std::pair<dev_t, ino_t>> checked;
    for (size_t i = records.size(); i-- > 0;) {
        const tesk::SegmentInfo& r = records[i];
        // "." is the name the x forms give a record they leave alone, and x
        // leaves a stored "." alone in the same way.
        if (r.name.empty() || (form == ToStoredPaths && r.name == "."))
            continue;
        const std::string path = work + "/" + (form == IntoFolder ? "sub/" + baseName(r.name) : systemPath(r.name));
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            __builtin_trap();
        if (!checked.insert({st.st_dev, st.st_ino}).second)
            continue;
        const bool oneSegment = i + 1 == records.size() || !records[i + 1].name.empty();
        if (oneSegment && r.checksum[0] == 1 &&
            sha1Of(fuzz_scratch::readBytes(path)) != std::string(reinterpret_cast<const char*>(r.checksum + 1), 20))
            __builtin_trap();
    }
}

std::string withWatchedPath(const uint8_t* data, size_t size, const std::string& parent)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; (at = bytes.find("@W@", at)) != std::string::npos; at += parent.size())
        bytes.replace(at, 3, parent);
    return bytes;
}

} // namespace

// A job may meet a block the index passed over (after damage) whose model
// claims gigabytes; past this size an allocation fails, as it does on a
// machine without the memory, and tesk reports it as out of memory.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_scratch::ScratchTree tree({"tmp"});
    // tesk's private temporary folder goes inside the tree, where what it
    // leaves behind is seen.
    static const bool tmpSet = setenv("TMPDIR", tree.folder("tmp").c_str(), 1) == 0;
    static std::string home = [] {
        char cwd[4096];
        return std::string(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/");
    }();
    if (!tmpSet || size == 0)
        return 0;

    const uint8_t control = data[0];
    const Form form = static_cast<Form>(control & 3);
    const bool force = (control & 4) != 0;
    const bool threads = (control & 8) != 0;
    // A file already where the first stored name would go.
    const bool occupied = (control & 16) != 0;

    const std::string work = tree.work();
    const std::string archive = work + "/" + kArchive;
    const std::string bytes = withWatchedPath(data + 1, size - 1, tree.parent());
    fuzz_scratch::ScratchTree::empty(work);
    fuzz_scratch::writeBytes(archive, bytes.data(), bytes.size());
    if (occupied)
        for (const char* name : {"a", "out"})
            fuzz_scratch::writeBytes(work + "/" + name, "old\n", 4);

    // Blocks whose models claim more memory than a test machine may give
    // would only end the fuzzer; the index reader's own target takes them.
    for (const tesk::SegmentInfo& r : readIndex(archive))
        if (r.blockMB > 64)
            return 0;

    std::vector<const char*> argv = {"tesk", threads ? "-t3" : "-t1"};
    if (force)
        argv.push_back("-f");
    argv.push_back("x");
    argv.push_back(kArchive);
    if (form == IntoFolder)
        argv.push_back("sub/");
    if (form == AllToOneFile || form == OneFileTo)
        argv.push_back("out");
    if (form == OneFileTo)
        argv.push_back("a");
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    resetSettings();
    if (chdir(work.c_str()) != 0)
        std::abort();
    int code = 1;
    try {
        code = tesk::teskMain(argc, argv.data());
    } catch (...) {
        code = 1; // raised where main catches it: reported already
    }
    if (chdir(home.c_str()) != 0)
        std::abort();
    resetSettings();

    if (!tree.nothingOutside())
        __builtin_trap();
    if (fuzz_scratch::readBytes(archive) != bytes)
        __builtin_trap();
    std::vector<std::pair<std::string, off_t>> left;
    fuzz_scratch::ScratchTree::regularFiles(tree.folder("tmp"), "", left);
    if (!left.empty())
        __builtin_trap();
    if (code == 0 && !occupied)
        checkSuccess(form, work, archive);
    return 0;
}
