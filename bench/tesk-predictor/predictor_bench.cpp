// Time per coded bit of the predictor (predictBit then updateBit, hcomp
// included once per byte) for typical models, generated code against the
// reference forms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "format/compressor.h"
#include "format/predictor.h"
#include "format/teskl_machine.h"

namespace {

// Words with a skewed frequency and some numbers: text a model can learn.
std::string sampleText(size_t size)
{
    static const char* const words[] = {"the", "predictor", "of", "a", "context", "and", "mixing", "to",
                                        "archive", "in", "bits", "model", "is", "that", "block", "for"};
    std::string s;
    uint32_t state = 12345;
    while (s.size() < size) {
        // A linear congruential generator with a fixed seed, wrapping at 32 bits, so every run
        // gets the same text. The upper half is used because the low bits repeat after short
        // periods.
        state = state * 1103515245u + 12345u;
        const uint32_t r = state >> 16;
        // Squaring favours the front of the list: remainders 0 to 3 all give index 0, while 15
        // gives 225 / 16 = 14.
        s += words[(r % 16) * (r % 16) / 16];
        s += (r & 31) == 0 ? ".\n" : (r & 63) == 1 ? " 19" + std::to_string(r % 100) + " " : " ";
    }
    s.resize(size);
    return s;
}

std::string levelHeader(int level)
{
    // Headers lie back to back, each led by a two-byte length, low byte first, that does not count
    // itself: bytes 26 and 1 mean 26 + 256 + 2 = 284 bytes in all. Levels start at 1 and are not
    // checked.
    const uint8_t* entry = libtesk::builtInLevelHeaders;
    for (int k = 1; k < level; ++k)
        entry += entry[0] + 256 * entry[1] + 2;
    return std::string(reinterpret_cast<const char*>(entry), entry[0] + 256 * entry[1] + 2);
}

// The predictor is built on the machine, so the machine must be declared first.
struct Model {
    libtesk::TesklMachine machine;
    libtesk::Predictor predictor{machine};
};

void predictAndUpdate(benchmark::State& state, int level, bool generated)
{
    static const std::string text = sampleText(1 << 18);
    const std::string header = levelHeader(level);
    auto model = std::make_unique<Model>();
    model->machine.setCodeGeneration(generated);
    model->predictor.setCodeGeneration(generated);
    libtesk::MemoryReader reader(header.data());
    model->machine.readHeader(reader);
    model->predictor.initForBlock();
    size_t at = 0;
    int sink = 0;
    for (auto _ : state) {
        const int c = static_cast<unsigned char>(text[at]);
        // Wraps round for as many iterations as the benchmark asks; the model is not reset and
        // goes on learning.
        at = (at + 1) % text.size();
        for (int bit = 7; bit >= 0; --bit) {
            sink += model->predictor.predictBit();
            model->predictor.updateBit((c >> bit) & 1);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()));
    // Bits divided by time, then inverted, gives seconds per bit: 1000000 iterations in 0.4 s come
    // to 50 ns.
    state.counters["ns_per_bit"] = benchmark::Counter(static_cast<double>(state.iterations()) * 8,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Reference(benchmark::State& state) { predictAndUpdate(state, static_cast<int>(state.range(0)), false); }
void BM_Generated(benchmark::State& state) { predictAndUpdate(state, static_cast<int>(state.range(0)), true); }

BENCHMARK(BM_Reference)->ArgName("level")->DenseRange(1, 3)->MinTime(1.0);
BENCHMARK(BM_Generated)->ArgName("level")->DenseRange(1, 3)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
