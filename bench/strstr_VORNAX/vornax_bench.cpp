// Every counting searcher of strstr_VORNAX beside glibc's memmem and
// std::boyer_moore_horspool_searcher on the full-size generated text, per
// pattern length, in the English part and in the DNA part. Speeds are the
// benchmark's own unit, KB/clock (bytes per millisecond / 1024), from the
// best of the measured runs; ratios are against memmem in the same
// run.
//
//   vornax_bench [--size=BYTES] [google-benchmark flags]

#include "search/corpus/text_generator.h"
#include "search/search_counters.h"
#include "search/searchers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using vornax::Byte;

// One part of the generated text. bytes points into that text and does not own it, so the text
// must outlive each Section.
struct Section {
    std::string name;
    const Byte* bytes;
    uint32_t length;
};

// Counts matches including overlapping ones: after a hit the search resumes one byte further, so
// "aa" is found 3 times in "aaaa". The bound at + m <= end stops once the rest is shorter than the
// pattern.
int64_t countWithMemmem(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    int64_t hits = 0;
    const Byte* end = t + n;
    for (const Byte* at = t; at + m <= end; ++at) {
        at = static_cast<const Byte*>(memmem(at, size_t(end - at), p, m));
        if (!at)
            break;
        ++hits;
    }
    return hits;
}

int64_t countWithHorspool(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    int64_t hits = 0;
    // Built inside the call, so the preparation of the skip table is part of the measured time.
    const std::boyer_moore_horspool_searcher searcher(p, p + m);
    const Byte* end = t + n;
    for (const Byte* at = t;;) {
        at = std::search(at, end, searcher);
        if (at == end)
            break;
        ++hits;
        // Moves on by one byte, not by m, to count overlapping matches just as the memmem version
        // does; otherwise the totals would disagree.
        ++at;
    }
    return hits;
}

using Counter = std::function<int64_t(const Byte*, const Byte*, uint32_t, uint32_t)>;

// Wraps a searcher that reports through the global Search_Hits as a function that returns its
// count. The global is cleared before each call so that hits of an earlier run are not added in;
// for the same reason two wrapped searchers must not run at once.
Counter fromSearcher(vornax::CountingSearcher search)
{
    return [search](const Byte* t, const Byte* p, uint32_t n, uint32_t m) {
        vornax::Search_Hits = 0;
        search(t, p, n, m);
        return vornax::Search_Hits;
    };
}

// The names are used as table rows and as parts of the result keys. "memmem" must keep its
// spelling, because printTable looks it up as the baseline.
const std::vector<std::pair<std::string, Counter>>& contenders()
{
    static const std::vector<std::pair<std::string, Counter>> all = {
        {"memmem", countWithMemmem},
        {"std::boyer_moore_horspool", countWithHorspool},
        {"Velantis_Quadruplet_7", fromSearcher(vornax::Velantis_Quadruplet_7)},
        {"Velantis_Quadruplet_7orvo", fromSearcher(vornax::Velantis_Quadruplet_7orvo)},
        {"Velantis_Quadruplet_7pellor", fromSearcher(vornax::Velantis_Quadruplet_7pellor)},
        {"Velantis_Quadruplet_7brask", fromSearcher(vornax::Velantis_Quadruplet_7brask)},
        {"Velantis_Quadruplet_7Tambrel", fromSearcher(vornax::Velantis_Quadruplet_7Tambrel)},
        {"Velantis_Quadruplet_7Veskar", fromSearcher(vornax::Velantis_Quadruplet_7Veskar)},
        {"Velantis_Quadruplet_7Veskarx64", fromSearcher(vornax::Velantis_Quadruplet_7Veskarx64)},
        {"Velantis_Quadruplet_7Corvane", fromSearcher(vornax::Velantis_Quadruplet_7Corvane)},
        {"Velantis_Quadruplet_7Quessarin", fromSearcher(vornax::Velantis_Quadruplet_7Quessarin)},
        {"Velantis_Quadruplet_7Quessarin_x64", fromSearcher(vornax::Velantis_Quadruplet_7Quessarin_x64)},
        {"Boyer_Moore_Flensburg", fromSearcher(vornax::Boyer_Moore_Flensburg)},
        {"BNDM_32", fromSearcher(vornax::BNDM_32)},
        {"BNDM_64", fromSearcher(vornax::BNDM_64)},
        {"Two-Way", fromSearcher(vornax::Two_Way)},
        {"Brute_Force_Dummy", fromSearcher(vornax::Brute_Force_Dummy)},
    };
    return all;
}

const uint32_t kLengths[] = {4, 8, 16, 32, 64, 256};

// A pattern that occurs: cut from the section, starting after a blank in
// English text so that it begins on a word.
std::string patternFrom(const Section& s, uint32_t m)
{
    // Starts in the middle third at a place that depends on m. With a length of 3,000,000 and m =
    // 4, that is 1,000,000 + 31,676 = 1,031,676. The choice is fixed, so the same text gives the
    // same patterns.
    uint32_t at = s.length / 3 + m * 7919u % (s.length / 3);
    if (s.name == "English")
        while (at + m < s.length && s.bytes[at] != ' ')
            ++at;
    // Line ends stay in: the pattern must be a real piece of the section.
    return std::string(reinterpret_cast<const char*>(s.bytes) + at + 1, m);
}

// The defaults stand for "not measured": speed 0, and a hit count of -1 that no search returns.
struct Result {
    double kbPerClock = 0;
    int64_t hits = -1;
};
std::map<std::string, Result> results; // key: section/length/contender

// Gives names such as "English/16/memmem". The same string registers the benchmark and files its
// result, so printTable finds what the run stored.
std::string key(const std::string& section, uint32_t m, const std::string& who)
{
    return section + "/" + std::to_string(m) + "/" + who;
}

// Writes a Markdown table, one row per searcher and one column per pattern length. A searcher
// whose hit count differs from memmem's is marked, since its speed would mean nothing.
void printTable(const Section& section)
{
    std::printf("\n%s (%u bytes): KB/clock, and the ratio to memmem\n\n| searcher |", section.name.c_str(),
                section.length);
    for (uint32_t m : kLengths)
        std::printf(" %u |", m);
    std::printf("\n|---|");
    for (size_t i = 0; i < std::size(kLengths); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const auto& [who, counter] : contenders()) {
        std::printf("| %s |", who.c_str());
        for (uint32_t m : kLengths) {
            // operator[] adds a default entry for a benchmark that was not run, for example one
            // left out by a filter; its speed then shows as 0.
            const Result& r = results[key(section.name, m, who)];
            const Result& base = results[key(section.name, m, "memmem")];
            const bool agrees = r.hits == base.hits;
            std::printf(" %.0f (%.2fx)%s |", r.kbPerClock, base.kbPerClock > 0 ? r.kbPerClock / base.kbPerClock : 0.0,
                        agrees ? "" : " WRONG COUNT");
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    size_t size = vornax::kFullGeneratedSize;
    std::vector<char*> rest;
    // Takes out the program's own --size option before the library parses the rest. The loop
    // starts at 0 because Initialize expects the program name first.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0)
            size = std::strtoull(argv[i] + 7, nullptr, 10);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    std::fprintf(stderr, "generating %zu bytes ...\n", size);
    // The sections and the registered benchmarks keep pointers into this text, so it has to stay
    // in place until the runs are over.
    static const vornax::GeneratedText text = vornax::generateText(size);
    const auto* bytes = reinterpret_cast<const Byte*>(text.bytes.data());
    const std::vector<Section> sections = {
        {"English", bytes, uint32_t(text.dnaOffset)},
        {"DNA", bytes + text.dnaOffset, uint32_t(text.bytes.size() - text.dnaOffset)},
    };

    for (const Section& section : sections) {
        for (uint32_t m : kLengths) {
            const std::string pattern = patternFrom(section, m);
            for (const auto& [who, counter] : contenders()) {
                const std::string name = key(section.name, m, who);
                // Captures by value, because the function runs only later, in
                // RunSpecifiedBenchmarks, when the loop variables are gone. The pointer p is
                // therefore taken inside, from the lambda's own copy of the pattern.
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    const auto* p = reinterpret_cast<const Byte*>(pattern.data());
                    int64_t hits = 0;
                    double best = 1e300;
                    for (auto _ : state) {
                        const auto start = std::chrono::steady_clock::now();
                        benchmark::DoNotOptimize(hits = counter(section.bytes, p, section.length, m));
                        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                        best = std::min(best, took.count());
                    }
                    state.SetBytesProcessed(int64_t(state.iterations()) * section.length);
                    // The best run: the least disturbed by the rest of the machine.
                    Result& r = results[name];
                    r.hits = hits;
                    // The library may call this function several times while it settles the
                    // iteration count; max keeps the best over those calls. As an example,
                    // 104,857,600 bytes in 50 ms give 104857600 / 50 / 1024 = 2048.
                    r.kbPerClock = std::max(r.kbPerClock, double(section.length) / best / 1024.0);
                })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Where this file cannot be opened, the loop and the close are skipped and the tables print
    // without a processor name.
    std::FILE* cpu = std::fopen("/proc/cpuinfo", "r");
    char line[512];
    while (cpu && std::fgets(line, sizeof line, cpu))
        if (std::strncmp(line, "model name", 10) == 0) {
            // Prints what follows the colon; fgets keeps the line end, so the format needs none.
            std::printf("\nprocessor:%s", std::strchr(line, ':') + 1);
            break;
        }
    if (cpu)
        std::fclose(cpu);
    // Has to follow the runs, which fill results.
    for (const Section& section : sections)
        printTable(section);
    return 0;
}
