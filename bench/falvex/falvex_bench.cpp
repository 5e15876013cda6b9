// In-memory speed of the Falvex levels on the files named on the command
// line, cut into chunks of the archiver's default size, one thread, one
// codec state for all calls (as one archiver worker has):
//
//   falvex_bench [benchmark flags] FILE...
//
// Each benchmark reports bytes_per_second over the uncompressed bytes and a
// "ratio" counter: compressed size / original size. Every restored chunk is
// compared with its input; a difference ends the run with an error and exit
// status 1 instead of a speed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fastarc/codec/falvex.h"

namespace {

constexpr size_t kChunkSize = 524288;

struct Corpus {
    std::string name;
    std::vector<uint8_t> data;
    std::vector<std::vector<uint8_t>> chunks[4]; // by level, made before decompression runs
};

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

falvex::CompressState& state() {
    static std::unique_ptr<falvex::CompressState> s(new falvex::CompressState());
    return *s;
}

size_t compressAll(int level, Corpus& corpus, std::vector<std::vector<uint8_t>>& chunks) {
    size_t total = 0;
    chunks.resize((corpus.data.size() + kChunkSize - 1) / kChunkSize);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const size_t offset = i * kChunkSize;
        const size_t n = std::min(kChunkSize, corpus.data.size() - offset);
        chunks[i].resize(n + falvex::FVX_DESTINATION_SLACK);
        const uint32_t size = falvex::fvx_compress(level, state(), corpus.data.data() + offset, chunks[i].data(),
                                                   static_cast<uint32_t>(n));
        chunks[i].resize(size);
        total += size;
    }
    return total;
}

void compressBench(benchmark::State& s, Corpus* corpus, int level) {
    std::vector<std::vector<uint8_t>> chunks;
    size_t compressed = 0;
    for (auto _ : s) {
        compressed = compressAll(level, *corpus, chunks);
        benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * corpus->data.size()));
    s.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(corpus->data.size());
}

// Set when any restored chunk differs from its input; main then fails, so a
// figure measured on a wrong result never passes for a good one.
bool restoredWrongly = false;

void decompressBench(benchmark::State& s, Corpus* corpus, int level) {
    std::vector<std::vector<uint8_t>>& chunks = corpus->chunks[level];
    const size_t compressed = compressAll(level, *corpus, chunks);
    std::vector<uint8_t> out(kChunkSize);
    for (auto _ : s) {
        // Only the decompression calls are timed; each restored chunk is
        // then compared with its input outside the clock.
        double seconds = 0;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const uint32_t n =
                falvex::fvx_decompress(level, state(), chunks[i].data(), chunks[i].size(), out.data(), out.size());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const size_t offset = i * kChunkSize;
            const size_t expected = std::min(kChunkSize, corpus->data.size() - offset);
            if (n != expected || std::memcmp(out.data(), corpus->data.data() + offset, expected) != 0) {
                std::fprintf(stderr, "falvex_bench: %s, level %d: chunk %zu restored %s\n", corpus->name.c_str(),
                             level, i, n != expected ? "to a wrong size" : "to other bytes");
                restoredWrongly = true;
                s.SkipWithError("a chunk restored differently from its input");
                return;
            }
        }
        s.SetIterationTime(seconds);
    }
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * corpus->data.size()));
    s.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(corpus->data.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<Corpus>> corpora;
    for (int i = 1; i < argc; ++i) {
        auto corpus = std::make_unique<Corpus>();
        corpus->name = argv[i];
        corpus->name = corpus->name.substr(corpus->name.find_last_of('/') + 1);
        corpus->data = readFile(argv[i]);
        if (corpus->data.empty()) {
            std::fprintf(stderr, "falvex_bench: cannot read '%s' or it is empty\n", argv[i]);
            return 2;
        }
        corpora.push_back(std::move(corpus));
    }
    if (corpora.empty()) {
        std::fprintf(stderr, "usage: falvex_bench [benchmark flags] FILE...\n");
        return 2;
    }
    for (auto& corpus : corpora)
        for (int level = 1; level <= 3; ++level) {
            const std::string suffix = corpus->name + "/L" + std::to_string(level);
            benchmark::RegisterBenchmark(("compress/" + suffix).c_str(), compressBench, corpus.get(), level)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("decompress/" + suffix).c_str(), decompressBench, corpus.get(), level)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return restoredWrongly ? 1 : 0;
}
