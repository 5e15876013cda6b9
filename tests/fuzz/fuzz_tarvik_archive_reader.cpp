// Feeds arbitrary bytes to tarvik's reader as an archive: header checks,
// entry records, chunk records, the codec and, when the top bit of the
// chunk-size field is set, the recovery scan. Test decompression writes nothing to disk.
// The archive lives in a scratch tree under TMPDIR that goes when the
// fuzzer ends, and tarvik's messages, one or more for nearly every input,
// go nowhere (libFuzzer's own report still shows).

#include "fastarc/driver.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"
#include "tests/fuzz/scratch_tree.h"
#include "tests/fuzz/tesk_quiet_target.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct FatalError {};

[[noreturn]] void throw_fatal(const char*)
{
    throw FatalError{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_scratch::ScratchTree tree;
    static const std::string path = tree.work() + "/archive.tq";
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool recover = size >= 16 && (data[15] & 0x80) != 0;
    // Keep the header's chunk size small: the workers' buffers follow it.
    if (bytes.size() >= 16) {
        uint64_t chunk = 0;
        for (int i = 7; i >= 0; --i)
            chunk = chunk << 8 | static_cast<uint8_t>(bytes[8 + i]);
        chunk %= 1u << 20;
        for (int i = 0; i < 8; ++i)
            bytes[8 + i] = static_cast<char>(chunk >> (8 * i));
    }
    fuzz_scratch::writeBytes(path, bytes.data(), bytes.size());

    tarvik::settings = tarvik::Settings{};
    tarvik::file_count = 0;
    tarvik::total_bytes = 0;
    tarvik::bad_bytes = 0;
    tarvik::set_fatal_handler(throw_fatal);
    std::string flags = recover ? "-DRT1" : "-DT1";
    std::string program = "tarvik", archive = path, destination = tree.work() + "/nonexistent";
    char* argv[] = {program.data(), flags.data(), archive.data(), destination.data(), nullptr};
    try {
        tarvik::tarvik_main(4, argv, 1);
    } catch (const FatalError&) {
    }
    tarvik::aclose_read();
    // Test decompression and recovery write nothing: the archive is all
    // the scratch tree may hold.
    const std::vector<std::string> left = fuzz_scratch::ScratchTree::entries(tree.work());
    if (!tree.nothingOutside() || left.size() != 1 || left[0] != "archive.tq")
        __builtin_trap();
    return 0;
}
