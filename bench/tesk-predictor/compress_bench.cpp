// Compresses and decompresses whole files as one block under each level
// header, one thread, with the reference forms and with generated code;
// prints speed and size per file, level and form, and checks each round trip.
// The generated row also gives its speed as a multiple of the reference's.
// Usage: tesk_compress_bench FILE...

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "format/compressor.h"
#include "format/decompressor.h"
#include "tests/format/byte_streams.h"

namespace {

using formattest::StringReader;
using formattest::StringWriter;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string compress(const std::string& data, int level, bool generated)
{
    StringReader in(data);
    StringWriter out;
    auto c = std::make_unique<libtesk::Compressor>();
    // The machine and the predictor have separate switches. Both are set, or a row would time a
    // mixture of the two forms.
    c->machine.setCodeGeneration(generated);
    c->encoder.predictor.setCodeGeneration(generated);
    c->setInput(&in);
    c->setOutput(&out);
    c->beginBlock(level);
    c->beginSegment();
    c->writePostHeader();
    c->compressBytes(-1);
    c->finishSegment();
    c->finishBlock();
    return out.data;
}

std::string decompress(const std::string& archive, bool generated)
{
    StringReader in(archive);
    StringWriter out;
    auto d = std::make_unique<libtesk::Decompressor>();
    // The form is chosen again here because the decompressor has a machine and predictor of its
    // own; nothing in the archive is consulted for it.
    d->machine.setCodeGeneration(generated);
    d->decoder.predictor.setCodeGeneration(generated);
    d->setInput(&in);
    d->setOutput(&out);
    while (d->seekBlock()) {
        while (d->readSegmentName()) {
            d->readSegmentComment();
            d->decompressBytes(-1);
            d->readSegmentTrailer();
        }
    }
    return out.data;
}

} // namespace

// A failed round trip or a library error sets the exit status to 1, but the remaining forms,
// levels and files still run. Without arguments only the heading is printed and the status is 0.
int main(int argc, char** argv)
{
    std::printf("%-14s %5s %-9s %12s %12s %13s %13s %10s %10s\n", "file", "level", "form", "bytes", "compressed",
                "compress MB/s", "extract MB/s", "compress x", "extract x");
    int status = 0;
    for (int f = 1; f < argc; ++f) {
        std::ifstream file(argv[f], std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string name = argv[f];
        // Keeps what follows the last slash: "dir/a.txt" becomes "a.txt". With no slash, npos + 1
        // wraps to 0 and the whole name stays.
        name = name.substr(name.find_last_of('/') + 1);
        for (int level = 1; level <= 3; ++level) {
            // Declared outside the loop over forms so that the generated pass can divide by the
            // reference times. Zero means the reference pass gave none, and the ratio columns are
            // then left out.
            double referencePack = 0;
            double referenceUnpack = 0;
            // The reference form has to come first, since the generated row is printed with ratios
            // to it.
            for (bool generated : {false, true}) {
                try {
                    auto start = std::chrono::steady_clock::now();
                    const std::string archive = compress(data, level, generated);
                    const double packSeconds = seconds(start);
                    start = std::chrono::steady_clock::now();
                    const std::string restored = decompress(archive, generated);
                    const double unpackSeconds = seconds(start);
                    const double mb = data.size() / 1048576.0;
                    std::string ratios;
                    if (!generated) {
                        referencePack = packSeconds;
                        referenceUnpack = unpackSeconds;
                    } else if (referencePack > 0) {
                        char text[64];
                        // Reference time over generated time, so above 1 means generated code is
                        // faster: 2.0 s against 0.5 s prints 4.00.
                        std::snprintf(text, sizeof text, " %10.2f %10.2f", referencePack / packSeconds,
                                      referenceUnpack / unpackSeconds);
                        ratios = text;
                    }
                    std::printf("%-14s %5d %-9s %12zu %12zu %13.3f %13.3f%s%s\n", name.c_str(), level,
                                generated ? "generated" : "reference", data.size(), archive.size(),
                                mb / packSeconds, mb / unpackSeconds, ratios.c_str(),
                                restored == data ? "" : "  ROUND TRIP FAILED");
                    // Shows each row as soon as it is measured, even when stdout is a pipe or
                    // file, and keeps it in order with errors on stderr.
                    std::fflush(stdout);
                    if (restored != data)
                        status = 1;
                } catch (const libtesk::Error&) {
                    // reportError has printed its message before throwing, so only the status is
                    // left to record; this form gets no row.
                    status = 1;
                }
            }
        }
    }
    return status;
}
