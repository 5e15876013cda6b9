#include "bitpredict/mirel/mirel_main.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "bitpredict/mirel/file_header.h"
#include "bitpredict/mirel/mirel_codec.h"
#include "platform/input_file.h"
#include "platform/replacing_output.h"
#include "platform/runtime_clock.h"
#include "platform/same_file.h"

namespace mirel {
namespace {

// Ends the run with status 1 after its text is printed by main.
struct MirelFailure {
    std::string text; // printed with a newline on standard output
    bool toStderr = false; // the system's report for a file, as perror gives it
};

[[noreturn]] void quit_with_message(const char* text) { throw MirelFailure{text}; }
// The reason is taken now: closing and removing files on the way out may
// change errno.
[[noreturn]] void quitWithSystemError(const char* name)
{
    throw MirelFailure{std::string(name) + ": " + strerror(errno), true};
}

void printUsage()
{
    printf("mirel1 file compressor, a context-mixing model with ten memory settings.\n"
           "Free software: use, copy and change it as you like; it comes with no warranty.\n"
           "\n"
           "To compress:   mirel1 N input output  (N=0..9, uses 3+3*2^N MB)\n"
           "To decompress: mirel1 d input output  (needs same memory)\n");
}

// Owns the two files. The output goes to a temporary file beside it that
// replaces it only once complete, so a failed run leaves whatever stood
// under that name as it was and removes nothing it did not create.
struct Files {
    FILE* in = nullptr;
    platform::ReplacingOutput out;
    ~Files()
    {
        if (in) fclose(in);
    }
    void openOutput(const char* name)
    {
        if (platform::isSameFile(in, name)) throw MirelFailure{std::string(name) + ": is the input file; not overwriting it"};
        if (!out.open(name)) quitWithSystemError(name);
    }
};

void compress(Files& f, const char* inName, const char* outName, char option, uint32_t& mem)
{
    mem = memoryFor(option);
    int64_t size = -1;
    if (fseeko(f.in, 0, SEEK_END) == 0) size = ftello(f.in);
    if (size < 0 || size > kMaxInputSize || fseeko(f.in, 0, SEEK_SET) != 0) quit_with_message("input file too big");
    f.openOutput(outName);
    const std::string header = encodeHeader({option, uint32_t(size)});
    fwrite(header.data(), 1, header.size(), f.out.stream());
    // Exactly the bytes the header promises, even if the file grows.
    if (encodeBytes(f.in, size, f.out.stream(), mem) != CodingStatus::Ok) {
        if (ferror(f.in)) quitWithSystemError(inName);
        quit_with_message("input file shrank while it was read");
    }
}

void decompress(Files& f, const char* inName, const char* outName, uint32_t& mem)
{
    FileHeader header;
    switch (readHeader(f.in, header)) {
    case HeaderStatus::Ok: break;
    case HeaderStatus::NotMirel:
        if (ferror(f.in)) quitWithSystemError(inName);
        quit_with_message("Not a mirel1 file");
    case HeaderStatus::BadOption: quit_with_message("Bad memory option (not 0..9)");
    case HeaderStatus::BadSize: quit_with_message("Bad file size");
    }
    mem = memoryFor(header.option);
    f.openOutput(outName);
    const CodingStatus status = decodeBytes(f.in, header.size, f.out.stream(), mem);
    if (ferror(f.in)) quitWithSystemError(inName);
    if (status != CodingStatus::Ok) quit_with_message("Corrupted file");
}

int run(int argc, char** argv)
{
    if (argc != 4 || !(std::isdigit(static_cast<unsigned char>(argv[1][0])) || argv[1][0] == 'd')) {
        printUsage();
        return 1;
    }
    const int32_t started = platform::runtimeClock();
    const char* inName = argv[2];
    const char* outName = argv[3];
    Files f;
    // The size in the header is the input's end position, and the report
    // gives how far the input was read: only a regular file has both.
    bool regular = false;
    f.in = platform::openInput(inName, regular);
    if (!f.in) quitWithSystemError(inName);
    if (!regular) throw MirelFailure{std::string(inName) + ": not a regular file", true};
    uint32_t mem = 0;
    if (argv[1][0] == 'd')
        decompress(f, inName, outName, mem);
    else
        compress(f, inName, outName, argv[1][0], mem);
    FILE* out = f.out.stream();
    if (fflush(out) != 0 || ferror(out)) quitWithSystemError(outName);
    const long inPos = ftell(f.in), outPos = ftell(out);
    if (!f.out.commit()) quitWithSystemError(outName);
    const int32_t elapsed = platform::runtimeClock() - started;
    printf("%ld -> %ld in %1.2f sec. using %d MB memory.\n", inPos, outPos, elapsed / 1000.0, reportedMegabytes(mem));
    return 0;
}

} // namespace

int mirel_main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const MirelFailure& failure) {
        fflush(stdout);
        if (failure.toStderr)
            fprintf(stderr, "%s\n", failure.text.c_str());
        else
            printf("%s\n", failure.text.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        printf("out of memory\n");
        return 1;
    }
}

} // namespace mirel
