/*
 * Runs one compression or decompression from a named input to a named output. pendro_main checks
 * the arguments, opens the input and prepares the codec before it opens the output, then gives
 * both files to compress or decompress in a Streams. Those loops move data through read_some and
 * write_all, which report their own errors and keep the byte counts for the final line. Only a
 * Done outcome leads to commit, so each failure path in the loops has to return Failed.
 */
#include "lz77/pendro/pendro_main.h"

#include "lz77/pendro/compressor.h"
#include "lz77/pendro/decompressor.h"
#include "lz77/pendro/token_format.h"
#include "platform/replacing_output.h"
#include "platform/runtime_clock.h"
#include "platform/same_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

namespace pendro {

namespace {

struct Streams {
    const char* input_name;
    const char* output_name;
    FILE* in;
    FILE* out;
    int64_t read = 0;
    int64_t written = 0;
};

enum class Outcome { Done, Failed };

int usage()
{
    fprintf(stderr, "To compress/decompress: pendro c/d input output\n");
    return 1;
}

int out_of_memory()
{
    fprintf(stderr, "Out of memory\n");
    return 1;
}

// fread returns short both at the end and on an error; only the first ends
// the data.
bool read_some(Streams& s, uint8_t* into, size_t size, size_t& got)
{
    got = fread(into, 1, size, s.in);
    if (ferror(s.in)) {
        perror(s.input_name);
        return false;
    }
    s.read += static_cast<int64_t>(got);
    return true;
}

bool write_all(Streams& s, const uint8_t* data, size_t size)
{
    if (fwrite(data, 1, size, s.out) != size) {
        perror(s.output_name);
        return false;
    }
    s.written += static_cast<int64_t>(size);
    return true;
}

Outcome compress(Compressor& compressor, Streams& s)
{
    // One worst-case buffer serves every block, since each block's tokens are written out before
    // the next is compressed.
    std::vector<uint8_t> tokens(max_compressed_size(kBlockSize));
    for (;;) {
        size_t n = 0;
        if (!read_some(s, compressor.block(), kBlockSize, n))
            return Outcome::Failed;
        // An input of exactly one full block takes a second read that yields 0; empty input ends
        // here at once and gives empty output.
        if (n == 0)
            return Outcome::Done;
        const uint8_t* end = compressor.compress_block(n, tokens.data());
        if (!write_all(s, tokens.data(), static_cast<size_t>(end - tokens.data())))
            return Outcome::Failed;
    }
}

Outcome decompress(Decompressor& decompressor, Streams& s)
{
    // An unfinished token is carried to the front before the next read.
    std::vector<uint8_t> chunk(kMaxDecodeInput + kLongestToken);
    size_t carried = 0;
    uint64_t drained = 0;
    for (;;) {
        size_t got = 0;
        if (!read_some(s, chunk.data() + carried, kMaxDecodeInput, got))
            return Outcome::Failed;
        if (got == 0)
            break;
        const size_t available = carried + got;
        const size_t used = decompressor.decode(chunk.data(), available);
        // Must come before the next decode, which may overwrite older bytes in the ring. It also
        // precedes the damage check, so what was decoded ahead of a bad match still goes to the
        // output stream.
        const bool ok = decompressor.drain(drained, [&](const uint8_t* data, size_t size) {
            return write_all(s, data, size);
        });
        if (!ok)
            return Outcome::Failed;
        drained = decompressor.produced();
        if (decompressor.reaches_before_start()) {
            fprintf(stderr, "%s: a match reaches back before the start of the data; the file is damaged\n",
                    s.input_name);
            return Outcome::Failed;
        }
        // Fewer than kLongestToken bytes can remain, so the next full read still fits behind them
        // in chunk.
        carried = available - used;
        std::copy(chunk.begin() + static_cast<ptrdiff_t>(used), chunk.begin() + static_cast<ptrdiff_t>(available),
                  chunk.begin());
    }
    // For example, a last header of 5 with only two literals after it leaves 3 bytes here, since
    // that token needs 7.
    if (carried != 0) {
        fprintf(stderr, "%s: the data ends inside a token; the file is truncated or damaged\n", s.input_name);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

} // namespace

int pendro_main(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    // Only the first character counts, so "compress" works like "c".
    const char mode = argv[1][0];
    if (mode != 'c' && mode != 'd')
        return usage();

    Streams s{argv[2], argv[3], fopen(argv[2], "rb"), nullptr};
    if (s.in == nullptr) {
        perror(s.input_name);
        return 1;
    }
    if (platform::isSameFile(s.in, s.output_name)) {
        fprintf(stderr, "%s: the output would overwrite the input\n", s.output_name);
        fclose(s.in);
        return 1;
    }

    std::unique_ptr<Compressor> compressor;
    std::unique_ptr<Decompressor> decompressor;
    // Allocating before the output is opened means that running out of memory leaves the output
    // name untouched.
    if (mode == 'c') {
        compressor = std::make_unique<Compressor>();
        if (!compressor->allocate())
            return out_of_memory();
    } else {
        decompressor = std::make_unique<Decompressor>();
        if (!decompressor->allocate())
            return out_of_memory();
    }

    // The output replaces what stands under its name only once complete,
    // so a failed run leaves no partial output and removes nothing it did
    // not create (a device or FIFO is written in place and left alone).
    platform::ReplacingOutput output;
    if (!output.open(s.output_name)) {
        // perror comes before fclose, which could change errno.
        perror(s.output_name);
        fclose(s.in);
        return 1;
    }
    s.out = output.stream();

    // Just one of the two pointers is set, so compressor alone tells the direction.
    Outcome outcome = compressor ? compress(*compressor, s) : decompress(*decompressor, s);
    fclose(s.in);
    // The last buffered bytes reach the file only here, so a full disk may
    // show up no earlier than this.
    if (outcome == Outcome::Done && !output.commit()) {
        perror(s.output_name);
        outcome = Outcome::Failed;
    }
    if (outcome == Outcome::Failed)
        return 1;
    printf("%" PRId64 " -> %" PRId64 " in %1.2f sec\n", s.read, s.written,
           platform::runtimeClock() / 1000.0);
    return 0;
}

} // namespace pendro
