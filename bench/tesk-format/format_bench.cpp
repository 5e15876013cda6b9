// Speed of the archive-format library alone, one thread, on one file:
// stored blocks, the arithmetic coder under a fixed probability (no model),
// the coder with the level-1 model, and SHA-1.
// Usage: tesk_format_bench FILE

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "format/libtesk.h"
#include "tests/format/byte_streams.h"

namespace libtesk {

// Always leaves by throwing. A null message prints as empty text, and since main catches nothing,
// an Error thrown here ends the benchmark.
void reportError(const char* message)
{
    std::fprintf(stderr, "tesk error: %s\n", message ? message : "");
    throw Error(message);
}

} // namespace libtesk

namespace {

using formattest::StringReader;
using formattest::StringWriter;

const char kStoredHeader[] = {7, 0, 0, 0, 0, 0, 0, 0, 0};

// fixedP < 0: the header's model; otherwise that probability for every bit.
std::string compress(const std::string& data, const char* header, int fixedP)
{
    // The streams are declared before the compressor that works through their addresses, so they
    // are destroyed after it.
    StringReader in(data);
    StringWriter out;
    // Room for incompressible input plus headers, so that regrowing the string stays out of the
    // timing: 1048576 bytes of data reserve 1180672.
    out.data.reserve(data.size() + data.size() / 8 + 1024);
    auto c = std::make_unique<libtesk::Compressor>();
    c->setFixedProbability(fixedP);
    c->setInput(&in);
    c->setOutput(&out);
    c->writeLocatorTag();
    c->beginBlock(header);
    c->beginSegment("bench", "");
    c->writePostHeader();
    // There is no loop around this call, so it has to take the whole input; main's round trip
    // check would show a shortfall.
    c->compressBytes(-1);
    c->finishSegment();
    c->finishBlock();
    // A member of a local object is not moved implicitly; without std::move the archive would be
    // copied inside the timed call.
    return std::move(out.data);
}

std::string decompress(const std::string& archive, int fixedP)
{
    StringReader in(archive);
    StringWriter out;
    auto d = std::make_unique<libtesk::Decompressor>();
    // Must be the value compress was given: the coder recovers the bits only if both sides use the
    // same probabilities.
    d->setFixedProbability(fixedP);
    d->setInput(&in);
    d->setOutput(&out);
    // Blocks on the outside, segments within. compress writes one of each, so for its archives the
    // inner body runs once.
    while (d->seekBlock())
        while (d->readSegmentName()) {
            d->readSegmentComment();
            d->decompressBytes(-1);
            d->readSegmentTrailer();
        }
    return std::move(out.data);
}

// Returns the shortest round, the one least disturbed by other activity. Whatever work assigns to
// captured variables is left from the last round, not the fastest. With no rounds the result would
// be 1e30.
template <typename F>
double bestSeconds(int rounds, F&& work)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Counts 1048576 bytes to the megabyte: 4194304 bytes in 0.5 s give 8.0.
double mbPerSecond(size_t bytes, double seconds) { return bytes / 1048576.0 / seconds; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tesk_format_bench FILE\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set but not its eof bit and stops here; an empty
    // file passes with empty data.
    if (!file && !file.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%-26s %12s %12s %14s %14s\n", "mode", "bytes", "archive", "compress MB/s", "extract MB/s");
    struct Mode {
        const char* name;
        const char* header;
        int fixedP;
        int rounds;
    } modes[] = {
        {"stored", kStoredHeader, -1, 5},
        {"coder, fixed probability", reinterpret_cast<const char*>(libtesk::builtInLevelHeader(1)), 16384, 3},
        {"coder, level-1 model", reinterpret_cast<const char*>(libtesk::builtInLevelHeader(1)), -1, 1},
    };
    for (const Mode& mode : modes) {
        std::string archive, restored;
        const double tc = bestSeconds(mode.rounds, [&] { archive = compress(data, mode.header, mode.fixedP); });
        const double td = bestSeconds(mode.rounds, [&] { restored = decompress(archive, mode.fixedP); });
        // Compared outside the timed calls, and only for the last round's output.
        if (restored != data) {
            std::fprintf(stderr, "%s: round trip failed\n", mode.name);
            return 1;
        }
        std::printf("%-26s %12zu %12zu %14.1f %14.1f\n", mode.name, data.size(), archive.size(),
                    mbPerSecond(data.size(), tc), mbPerSecond(data.size(), td));
    }
    // hcomp alone, once per byte as the predictor runs it.
    std::printf("%-26s %14s %14s %8s\n", "hcomp per byte", "interpreted MB/s", "generated MB/s", "ratio");
    for (int level = 1; level <= libtesk::kBuiltInLevelCount; ++level) {
        const uint8_t* header = libtesk::builtInLevelHeader(level);
        double speed[2];
        uint32_t result[2];
        for (int generated = 0; generated < 2; ++generated) {
            // A new machine for each form, so that the second does not start from registers and
            // memory the first has changed.
            libtesk::TesklMachine machine;
            machine.setCodeGeneration(generated);
            libtesk::MemoryReader reader(reinterpret_cast<const char*>(header));
            machine.readHeader(reader);
            machine.initForHcomp();
            // The three rounds run on without a reset between them. Both forms make the same three
            // passes, so their final states can still be compared.
            const double t = bestSeconds(3, [&] {
                for (char c : data)
                    machine.run(static_cast<unsigned char>(c));
            });
            speed[generated] = mbPerSecond(data.size(), t);
            // Folds the a register and the two ends of H into one word. A difference elsewhere in
            // H shows only if it has reached one of these.
            result[generated] = machine.a ^ machine.H[0] ^ machine.H[machine.H.size() - 1];
        }
        if (result[0] != result[1]) {
            std::fprintf(stderr, "level %d: hcomp forms disagree\n", level);
            return 1;
        }
        std::printf("level %-20d %14.1f %14.1f %8.1f\n", level, speed[0], speed[1], speed[1] / speed[0]);
    }

    libtesk::Sha1 sha1;
    const char* digest = nullptr;
    const double ts = bestSeconds(5, [&] {
        for (char c : data)
            sha1.put(c);
        digest = sha1.digest();
    });
    std::printf("SHA-1 %.1f MB/s  ", mbPerSecond(data.size(), ts));
    // A SHA-1 digest has 20 bytes. Where char is signed, a byte such as 0xe3 would print as
    // ffffffe3 without the cast.
    for (int i = 0; i < 20; ++i)
        std::printf("%02x", static_cast<unsigned char>(digest[i]));
    std::printf("\n");
    return 0;
}
