/*
 * Runs one compression or decompression from the command line and turns failures into a message
 * and an exit status. The input is opened and checked before the output, the coder then works
 * block by block, and the output is committed only after it has been flushed without error. Every
 * failure on the way is thrown, so cleanup rests on the destructors of the locals in run.
 */
#include "bitpredict/grell/grell_main.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <sys/stat.h>

#include "bitpredict/grell/block_codec.h"
#include "bitpredict/grell/command_word.h"
#include "bitpredict/grell/grell_failure.h"
#include "bitpredict/common/file_checks.h"
#include "platform/replacing_output.h"
#include "platform/runtime_clock.h"
#include "platform/same_file.h"

namespace grell {
namespace {

void printUsage()
{
    printf("grell version 1, a block-sorting compressor with a bit-history model.\n"
           "Free software: use, copy and change it as you like; it comes with no warranty.\n"
           "\n"
           "To compress/decompress a file: grell command input output\n"
           "\n"
           "Commands:\n"
           "c = compress (default),  d = decompress.\n"
           "f = fast mode, needs 5x block size memory, default uses 1.25x block size.\n"
           "q = quiet (no output except error messages).\n"
           "bN, kN, mN = use block size N bytes, KiB, MiB, default = m4 (compression only).\n"
           "\n"
           "Commands should be concatenated in any order, e.g. grell cfm100q foo foo.grell\n"
           "means compress foo to foo.grell in fast mode using 100 MiB block size in quiet\n"
           "mode.\n");
}

// Files close when the run ends, whichever way it ends.
struct OpenFile {
    FILE* f = nullptr;
    ~OpenFile()
    {
        if (f) fclose(f);
    }
};

int run(int argc, char** argv)
{
    const int32_t started = platform::runtimeClock();
    if (argc < 4) {
        printUsage();
        return 0;
    }
    const CommandWord cw = parseCommandWord(argv[1]);
    // The size is checked for decompression too: "dm4096" wraps to 0 and is refused here, although
    // decoding does not use it.
    if (cw.blockSize < 1) throw GrellFailure{"Block size must be at least 1\n", GrellFailure::Channel::Stdout};
    if (cw.blockSize > kMaxBlockSize) {
        char text[64];
        snprintf(text, sizeof text, "Block size must be at most %d\n", kMaxBlockSize);
        throw GrellFailure{text, GrellFailure::Channel::Stdout};
    }
    const char* inName = argv[2];
    const char* outName = argv[3];

    GrellSession session;
    session.blockSize = cw.blockSize;
    session.fast = cw.fast;
    session.quiet = cw.quiet;
    session.inputName = inName;
    session.outputName = outName;

    OpenFile in;
    in.f = fopen(inName, "rb");
    if (!in.f) throw systemFailure(inName);
    if (bitpredict::isDirectory(in.f)) {
        // Opening a directory for reading can succeed, which leaves no error in errno, so the
        // reason is set by hand for the message.
        errno = EISDIR;
        throw systemFailure(inName);
    }
    struct stat inInfo {};
    if (fstat(fileno(in.f), &inInfo) == 0 && S_ISREG(inInfo.st_mode)) session.inputSize = inInfo.st_size;
    // Has to precede opening the output, while the input is still untouched.
    if (platform::isSameFile(in.f, outName))
        throw GrellFailure{std::string(outName) + ": is the input file; not overwriting it\n",
                           GrellFailure::Channel::Stderr};
    // Written beside the target and renamed over it only when complete: a
    // damaged stream or a failed write leaves no partial output, and
    // whatever stood under the name stays as it was.
    platform::ReplacingOutput out;
    if (!out.open(outName)) throw systemFailure(outName);
    FILE* const output = out.stream();

    BwtBitPredictor model;
    // The coded side is the input when decompressing and the output when compressing; the plain
    // side is passed to the block functions separately. Stream and model are declared before the
    // coder, so they outlive it.
    bitpredict::CodedStream stream(cw.decompress ? in.f : output);
    const char* mode = cw.fast ? "fast" : "slow";
    if (cw.decompress) {
        session.blockSize = 0;
        if (!cw.quiet) printf("Decompressing %s to %s in %s mode\n", inName, outName, mode);
        Coder coder(bitpredict::CoderMode::Decompress, stream, model);
        // The call does all the work; the loop ends when it returns 0 at the end marker.
        while (decompress_bwt_block(session, coder, stream, output) != 0) {
        }
    } else {
        if (!cw.quiet)
            printf("Compressing %s to %s in %s mode, block size = %d\n", inName, outName, mode, cw.blockSize);
        Coder coder(bitpredict::CoderMode::Compress, stream, model);
        compress_file(session, in.f, coder);
        // Must come before the fflush below, so that the coder's last bytes are covered by the
        // error check.
        coder.flush();
    }
    // ferror catches a write that failed earlier, which a final successful fflush would not
    // report.
    if (fflush(output) != 0 || ferror(output)) throw systemFailure(outName);
    // Both positions are taken before the commit, the last point at which this function uses the
    // output stream.
    const long inPos = ftell(in.f), outPos = ftell(output);
    if (!out.commit()) throw systemFailure(outName);
    if (!cw.quiet) {
        const int32_t elapsed = platform::runtimeClock() - started;
        printf("%ld -> %ld in %1.2f sec                  \n", inPos, outPos, elapsed / 1000.0);
    }
    return 0;
}

} // namespace

// Unwinding has destroyed the locals of run before a handler starts, so the input is already
// closed when the message is printed. Pending stdout text is flushed first to keep it ahead of a
// message on stderr.
int grell_main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const GrellFailure& failure) {
        fflush(stdout);
        fputs(failure.text.c_str(), failure.channel == GrellFailure::Channel::Stdout ? stdout : stderr);
        return 1;
    } catch (const std::bad_alloc&) {
        fflush(stdout);
        fputs("Out of memory\n", stderr);
        return 1;
    }
}

} // namespace grell
