// pendro's decompressor reads whatever it is given. Any bytes, cut into any
// pieces, must decode inside the ring to exactly what a plain byte-by-byte
// reading of the format gives.
#include "lz77/pendro/decompressor.h"
#include "tests/lz77/pendro/pendro_test_util.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > pendro::kMaxDecodeInput)
        return 0;
    // The first byte sets where the stream is cut between two calls.
    const size_t split = data[0] % size;
    ++data;
    --size;
    const size_t cut = split < size ? split : size;

    static pendro::Decompressor* d = [] {
        auto* fresh = new pendro::Decompressor;
        if (!fresh->allocate())
            abort();
        return fresh;
    }();
    d->reset();  // a zeroed ring for every input

    std::string out;
    std::string pending(reinterpret_cast<const char*>(data), cut);
    uint64_t drained = 0;
    const auto take = [&] {
        const size_t used = d->decode(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
        if (used > pending.size())
            abort();
        d->drain(drained, [&](const uint8_t* p, size_t n) {
            out.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        drained = d->produced();
        pending.erase(0, used);
    };
    take();
    pending.append(reinterpret_cast<const char*>(data) + cut, size - cut);
    take();

    size_t used = 0;
    const std::string expected =
        pendro_test::reference_decode(std::string(reinterpret_cast<const char*>(data), size), &used);
    if (out != expected || size - used != pending.size())
        abort();
    return 0;
}
