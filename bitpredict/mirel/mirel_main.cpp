#include "bitpredict/mirel/mirel_main.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "bitpredict/mirel/file_header.h"
#include "bitpredict/mirel/mirel_codec.h"
#include "bitpredict/common/file_checks.h"
#include "platform/runtime_clock.h"
#include "platform/same_file.h"

namespace mirel {
namespace {

// Ends the run with status 1 after its text is printed by main.
struct MirelFailure {
    std::string text; // printed with a newline on standard output
    bool perror = false; // text is a file name for the system's report
};

[[noreturn]] void quit_with_message(const char* text) { throw MirelFailure{text}; }
[[noreturn]] void quitWithSystemError(const char* name) { throw MirelFailure{name, true}; }

void printUsage()
{
    printf("mirel1 file compressor, a context-mixing model with ten memory settings.\n"
           "Free software: use, copy and change it as you like; it comes with no warranty.\n"
           "\n"
           "To compress:   mirel1 N input output  (N=0..9, uses 3+3*2^N MB)\n"
           "To decompress: mirel1 d input output  (needs same memory)\n");
}

// Owns the two files; an output that was not finished is removed, so a
// failed run never leaves something that looks like a result.
struct Files {
    FILE* in = nullptr;
    FILE* out = nullptr;
    const char* outName = nullptr;
    bool finished = false;
    ~Files()
    {
        if (in) fclose(in);
        if (out) fclose(out);
        if (outName && !finished) unlink(outName);
    }
    void openOutput(const char* name)
    {
        if (platform::isSameFile(in, name)) throw MirelFailure{std::string(name) + ": is the input file; not overwriting it"};
        out = fopen(name, "wb");
        if (!out) quitWithSystemError(name);
        outName = name;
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
    fwrite(header.data(), 1, header.size(), f.out);
    // Exactly the bytes the header promises, even if the file grows.
    if (encodeBytes(f.in, size, f.out, mem) != CodingStatus::Ok) {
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
    const CodingStatus status = decodeBytes(f.in, header.size, f.out, mem);
    if (ferror(f.in)) quitWithSystemError(inName);
    if (status != CodingStatus::Ok) quit_with_message("Corrupted file: damaged or cut short");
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
    f.in = fopen(inName, "rb");
    if (!f.in) quitWithSystemError(inName);
    if (bitpredict::isDirectory(f.in)) {
        errno = EISDIR;
        quitWithSystemError(inName);
    }
    uint32_t mem = 0;
    if (argv[1][0] == 'd')
        decompress(f, inName, outName, mem);
    else
        compress(f, inName, outName, argv[1][0], mem);
    if (fflush(f.out) != 0 || ferror(f.out)) quitWithSystemError(outName);
    const long inPos = ftell(f.in), outPos = ftell(f.out);
    FILE* closing = f.out;
    f.out = nullptr;
    if (fclose(closing) != 0) quitWithSystemError(outName);
    f.finished = true;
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
        if (failure.perror)
            fprintf(stderr, "%s: %s\n", failure.text.c_str(), strerror(errno));
        else
            printf("%s\n", failure.text.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        printf("out of memory\n");
        return 1;
    }
}

} // namespace mirel
