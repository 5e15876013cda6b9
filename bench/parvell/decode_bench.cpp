// Parvell's decoder against memcpy in the same run: the decoder's throughput
// as a share of plain copying, without the file I/O and first-touch page
// faults that the program's own figure includes. memcpy runs on the same
// bytes and on 197 MiB, the size the program itself copies.
//
//   PARVELL_BENCH_TEXT=file decode_bench    (default: 10 MB of made-up text)
#include "blocktext/bb_pool.h"
#include "blocktext/qv_format.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The original text beside its encoded form: text is what the decoder must reproduce, fields are
// the sizes it needs, and payload holds pool, indexes and tail in that order.
struct Encoded {
    std::string text;
    parvell::QvFields fields;
    std::vector<uint8_t> payload;
};

// Returns the named file's bytes, or made-up text when the variable is unset. The generator starts
// from a fixed value, so the default text is the same in each run.
std::string load_text()
{
    const char* path = getenv("PARVELL_BENCH_TEXT");
    if (path == nullptr) {
        std::string t;
        uint32_t x = 1;
        const char* words[] = {"the ", "block ", "text ", "of ", "a ", "pool ", "and ", "index ", "\n"};
        // Whole words are appended, so the text may end a few bytes past 10,000,000.
        while (t.size() < 10000000) {
            x = x * 1103515245u + 12345u;
            t += words[(x >> 16) % 9];
        }
        return t;
    }
    FILE* f = fopen(path, "rb");
    if (f == nullptr)
        throw std::runtime_error(std::string("cannot open ") + path);
    std::string t;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        t.append(buf, n);
    fclose(f);
    return t;
}

// The QV payload of the text, made the way the program makes it.
const Encoded& encoded()
{
    // A function-local static: the costly sort and encoding run once, at the first call, and the
    // benchmarks share the result.
    static const Encoded e = [] {
        Encoded e;
        e.text = load_text();
        const uint32_t order = 7;
        const uint32_t n = static_cast<uint32_t>(e.text.size());
        // Sixteen zero bytes follow the text for the sort to work on; n still counts only the real
        // ones.
        std::string padded = e.text + std::string(16, '\0');
        const auto* bytes = reinterpret_cast<const uint8_t*>(padded.data());
        // The number of 7-byte windows, one per start position: n = 10 gives 4. A text under 7
        // bytes has none, and all of it goes into the tail.
        const uint32_t count = n >= 7 ? n - 6 : 0;
        parvell::SortedBlocks sorted;
        if (!sorted.allocate(count, order))
            throw std::runtime_error("no memory for the sort");
        sorted.sort(bytes);
        std::vector<uint32_t> triads;
        bool stopped = false;
        const uint64_t distinct = sorted.for_each_distinct_block(
            bytes, triads,
            [&](const uint8_t* block) {
                // Each distinct block is appended whole, so block number i begins at byte 7 * i of
                // the pool.
                e.payload.insert(e.payload.end(), block, block + order);
                return true;
            },
            stopped);
        if (distinct > parvell::kMaxBBs)
            throw std::runtime_error("the text has more than 16,777,216 distinct blocks");
        // Indexes follow the pool as three bytes each, low byte first: 70000 (0x011170) is stored
        // as 70 11 01.
        for (uint32_t index : triads)
            for (int k = 0; k < 3; ++k)
                e.payload.push_back(static_cast<uint8_t>(index >> (8 * k)));
        // The bytes that fill no whole block are stored as they are: n = 20 leaves the last 20 % 7
        // = 6.
        e.payload.insert(e.payload.end(), bytes + n - n % order, bytes + n);
        e.fields = {order, n, static_cast<uint32_t>(distinct * order)};
        // Slack for the decoder's wide moves, added last so that it lies behind the real payload;
        // the output buffer below gets the same.
        e.payload.resize(e.payload.size() + parvell::kWideMoveSlack);
        return e;
    }();
    return e;
}

void BM_DecodePayload(benchmark::State& state)
{
    // Fetched before the loop, so that building the payload is not timed.
    const Encoded& e = encoded();
    std::vector<uint8_t> text(e.text.size() + parvell::kWideMoveSlack);
    uint32_t bad_triad = 0;
    uint32_t bad_index = 0;
    for (auto _ : state) {
        if (!parvell::decode_payload(e.payload.data(), e.fields, text.data(), bad_triad, bad_index))
            state.SkipWithError("index past the pool");
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    // Compared once after the loop, outside the measured time; a wrong result is reported as an
    // error.
    if (memcmp(text.data(), e.text.data(), e.text.size()) != 0)
        state.SkipWithError("decoded text differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(e.text.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    const Encoded& e = encoded();
    std::vector<uint8_t> text(e.text.size());
    for (auto _ : state) {
        memcpy(text.data(), e.text.data(), e.text.size());
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(e.text.size()));
}

// The program's own baseline: 197 MiB, far beyond any cache.
void BM_Memcpy197(benchmark::State& state)
{
    const size_t size = 206569472;
    // Filling both buffers writes to their pages before the clock starts, which keeps first-touch
    // page faults out of the measurement.
    std::vector<uint8_t> from(size, 1);
    std::vector<uint8_t> to(size, 2);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

} // namespace

BENCHMARK(BM_DecodePayload)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Memcpy197)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
