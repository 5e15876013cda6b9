// tarvik -d (and -R) on an arbitrary archive, writing for real: the "D",
// "F" and "U" records make folders and files below the destination. Byte 0
// chooses the flags and what stands in the destination beforehand; the
// rest is the archive, where "@W@" stands for the path of the folder around
// the work folder, so that inputs can name it absolutely. The header's
// chunk size is cut to 1 MiB, as the workers' buffers follow it.
//
// With bit 3 of byte 0, links stand where the seeds' names go, leading to
// a file and a folder beside the work folder, and to a name there that
// nothing may make.
//
// After each run: nothing was written beside the work folder, what the
// links lead to is as it was, the archive is as it was, and a run that
// ends without a failure has restored as many files and bytes as it
// reports. tarvik's messages are kept from standard error.
#include "fastarc/driver.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"

#include "tests/fuzz/scratch_tree.h"
#include "tests/fuzz/tesk_quiet_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char kVictim[] = "victim\n";

// Whether the folder beside the work folder holds its one file as it was,
// and nothing else.
bool outsideUntouched(const std::string& outside)
{
    const std::vector<std::string> names = fuzz_scratch::ScratchTree::entries(outside);
    struct stat st {};
    return names.size() == 1 && names[0] == "victim" && lstat((outside + "/victim").c_str(), &st) == 0 &&
           S_ISREG(st.st_mode) && fuzz_scratch::readBytes(outside + "/victim") == kVictim;
}

struct FatalError {};

[[noreturn]] void throwFatal(const char*)
{
    throw FatalError{};
}

std::string withWatchedPath(const uint8_t* data, size_t size, const std::string& parent)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; (at = bytes.find("@W@", at)) != std::string::npos; at += parent.size())
        bytes.replace(at, 3, parent);
    if (bytes.size() >= 16) {
        uint64_t chunk = 0;
        for (int i = 7; i >= 0; --i)
            chunk = chunk << 8 | static_cast<uint8_t>(bytes[8 + static_cast<size_t>(i)]);
        chunk %= 1u << 20;
        for (int i = 0; i < 8; ++i)
            bytes[8 + static_cast<size_t>(i)] = static_cast<char>(chunk >> (8 * i));
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_scratch::ScratchTree tree({"outside"});
    static const std::string outside = tree.folder("outside");
    static const bool planted = (fuzz_scratch::writeBytes(outside + "/victim", kVictim, sizeof kVictim - 1), true);
    (void)planted;
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    if (size == 0)
        return 0;

    const uint8_t control = data[0];
    const bool overwrite = (control & 1) != 0;
    const bool recover = (control & 2) != 0;
    // Files already where the seeds' names go.
    const bool occupied = (control & 4) != 0;
    const bool links = (control & 8) != 0;

    const std::string work = tree.work();
    const std::string archive = work + "/arc.tq";
    const std::string bytes = withWatchedPath(data + 1, size - 1, tree.parent());
    fuzz_scratch::ScratchTree::empty(work);
    fuzz_scratch::writeBytes(archive, bytes.data(), bytes.size());
    if (occupied)
        for (const char* name : {"t", "e"})
            fuzz_scratch::writeBytes(work + "/" + name, "old\n", 4);
    if (links) {
        const struct { const char* name; std::string target; } planted_links[] = {
            {"t", outside + "/victim"}, {"x", outside + "/victim"}, {"sub", outside}, {"a", outside},
            {"n", outside + "/made"},   {"e", outside + "/made"},
        };
        for (const auto& link : planted_links) {
            const std::string path = work + "/" + link.name;
            unlink(path.c_str());
            if (symlink(link.target.c_str(), path.c_str()) != 0)
                std::abort();
        }
    }

    tarvik::settings = tarvik::Settings{};
    tarvik::file_count = 0;
    tarvik::total_bytes = 0;
    tarvik::bad_bytes = 0;
    tarvik::unrestored_entries = 0;
    tarvik::set_fatal_handler(throwFatal);
    // One worker: a failure then ends the run on this thread.
    std::string flags = std::string(recover ? "-R" : "-d") + (overwrite ? "f" : "") + "T1";
    std::string program = "tarvik", source = archive, destination = work;
    char* argv[] = {program.data(), flags.data(), source.data(), destination.data(), nullptr};
    bool failed = false;
    int code = 0;
    try {
        code = tarvik::tarvik_main(4, argv, 1);
    } catch (const FatalError&) {
        // What fatal does before it ends the process.
        failed = true;
        tarvik::discard_destination();
    }
    tarvik::aclose_read();

    if (!tree.nothingOutside() || !outsideUntouched(outside))
        __builtin_trap();
    if (fuzz_scratch::readBytes(archive) != bytes)
        __builtin_trap();
    if (!failed && code == 0 && !overwrite && !recover && !occupied && !links) {
        // Without -f every "F" record makes a new file: the run's totals
        // are what is on disk.
        std::vector<std::pair<std::string, off_t>> files;
        fuzz_scratch::ScratchTree::regularFiles(work, "", files);
        uint64_t restored = 0;
        for (const auto& file : files)
            if (file.first != "arc.tq")
                restored += static_cast<uint64_t>(file.second);
        if (files.size() != tarvik::file_count + 1 || restored != tarvik::total_bytes)
            __builtin_trap();
    }
    return 0;
}
