#include "lz77/torvy/torvy_main.h"

#include "lz77/torvy/block_compressor.h"
#include "lz77/torvy/block_decoder.h"
#include "lz77/torvy/decode_pass.h"
#include "lz77/torvy/block_lists.h"
#include "lz77/torvy/code_tables.h"
#include "platform/decimal_arg.h"
#include "platform/runtime_clock.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

namespace torvy {

namespace {

constexpr int32_t kDefaultBlockSize = 4096;
// Beyond this the work buffers (twice the block for tokens) stop being sane.
constexpr int32_t kMaxBlockSize = int32_t{1} << 30;

int print_usage()
{
    printf("usage: program <file name> [block size] [compression level]\n");
    return 2;
}

// Whether a word reads as a number at all: after blanks and a sign, a digit.
// The number itself is what leadingDecimal takes from it.
bool names_a_number(const char* word)
{
    while (*word == ' ' || (*word >= '\t' && *word <= '\r'))
        ++word;
    if (*word == '+' || *word == '-')
        ++word;
    return *word >= '0' && *word <= '9';
}

// 0 / 0 on x86 yields a NaN with its sign bit set, which prints as "-nan";
// the report means plain "not a number".
float without_nan_sign(float v)
{
    return std::isnan(v) ? std::fabs(v) : v;
}

// Reads and compresses the whole file; false on a read error.
bool compress_file(FILE* file, int32_t block_size, int32_t level)
{
    const size_t size = static_cast<size_t>(block_size);
    ByteArray in(size + kSlack);
    ByteArray out(2 * size + kSlack);
    do {
        const size_t got = fread(in.data(), 1, size, file);
        // A failed read never sets end of file, so it would loop forever.
        if (ferror(file))
            return false;
        const uint8_t* end = compress_block(in.data(), out.data(), got, level);
        compressed_blocks.emplace_back(static_cast<const uint8_t*>(out.data()), end + kSlack);
        input_blocks.emplace_back(in.begin(), in.begin() + static_cast<ptrdiff_t>(got + kSlack));
    } while (!feof(file));
    return true;
}

int run(const char* name, int32_t block_size, int32_t level, FILE* file, int32_t start)
{
    if (!compress_file(file, block_size, level)) {
        printf("can not read file %s\n", name);
        fclose(file);
        return 1;
    }
    fclose(file);
    const int32_t compressed_at = platform::runtimeClock();

    BlockTotals totals;
    int64_t passes = 0;
    bool failed = false;
    float elapsed = 0;
    do {
        ++passes;
        if (!decode_pass(passes == 1 ? &totals : nullptr))
            failed = true;
        elapsed = static_cast<float>(platform::runtimeClock() - compressed_at) / 1000.0f;
    } while (!(elapsed > 1.0f));

    const int64_t total = totals.uncompressed;
    const int64_t total_compressed = totals.compressed;
    const float ratio = static_cast<float>(total_compressed) / static_cast<float>(total) * 100.0f;
    const float comp = static_cast<float>(total) / (static_cast<float>(compressed_at - start) / 1000.0f) / 1024.0f / 1024.0f;
    const float uncomp = static_cast<float>(total * passes) / elapsed / 1024.0f / 1024.0f;
    printf("TORVY: [b %dK] bytes %" PRId64 " -> %" PRId64 " %5.1f%%  comp %5.1f MB/s  uncomp %5.1f MB/s \n",
           block_size / 1024, total, total_compressed, static_cast<double>(without_nan_sign(ratio)),
           static_cast<double>(without_nan_sign(comp)), static_cast<double>(uncomp));
    // A block that did not decode to its own length is a broken codec, and a
    // benchmark of a broken codec must not look like a good run.
    return failed ? 1 : 0;
}

} // namespace

int torvy_main(int argc, char** argv)
{
    try {
        init_code_tables();
    } catch (const std::exception& e) {
        printf("exception \"%s\" during startup\n", e.what());
        return 3;
    }
    if (argc < 2)
        return print_usage();

    FILE* file = fopen(argv[1], "rb");
    if (file == nullptr) {
        printf("can not open file %s for binary read\n", argv[1]);
        return 1;
    }
    const int32_t start = platform::runtimeClock();
    const int32_t block_size = argc > 2 ? platform::leadingDecimal(argv[2]) : kDefaultBlockSize;
    const int32_t level = argc > 3 ? platform::leadingDecimal(argv[3]) : kDefaultLevel;
    // A level that is no number would silently run as level 0; it is refused
    // as a block size that is no number is.
    if (block_size < 1 || block_size > kMaxBlockSize || (argc > 3 && !names_a_number(argv[3]))) {
        fclose(file);
        return print_usage();
    }
    try {
        return run(argv[1], block_size, level, file, start);
    } catch (const std::bad_alloc&) {
        printf("out of memory\n");
        return 1;
    }
}

} // namespace torvy
