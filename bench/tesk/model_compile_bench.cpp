// Compiling a configuration file and selecting a built-in model must cost
// microseconds, so that neither ever shows in a run's time.
#include "archiver/builtin_models.h"
#include "archiver/config_compiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A model the size of -m4's, the largest built-in one, in configuration text.
const char* const kModel =
    "comp 5 9 0 0 22\n"
    "  0 const 160  1 icm 5  2 isse 13 1  3 isse 16 2  4 isse 18 3  5 isse 19 4\n"
    "  6 isse 19 5  7 isse 20 6  8 match 22 24  9 icm 17  10 isse 19 9  11 icm 13\n"
    "  12 icm 13  13 icm 13  14 icm 14  15 mix 16 0 15 24 255  16 mix 8 0 16 10 255\n"
    "  17 mix2 0 15 16 24 0  18 sse 8 17 32 255  19 mix2 8 17 18 16 255\n"
    "  20 sse 16 19 32 255  21 mix2 0 19 20 16 0\n"
    "hcomp\n"
    "  c++ *c=a b=c a=0 d= 2 hash *d=a b-- d++ hash *d=a b-- d++ hash *d=a b-- d++\n"
    "  hash *d=a b-- d++ hash *d=a b-- d++ hash b-- hash *d=a b-- d++\n"
    "  a=*c a&~ 32 a> 64 if a< 91 if a+= 32 endif endif halt\n"
    "post 0 end\n";

void CompileConfiguration(benchmark::State& state)
{
    const int32_t args[9] = {};
    for (auto _ : state) {
        tesk::ConfigCompiler compiler(kModel, args, false);
        std::string h, p, c;
        compiler.compileConfig(h, p, c);
        benchmark::DoNotOptimize(h.data());
    }
}
BENCHMARK(CompileConfiguration);

void SelectBuiltinModel(benchmark::State& state)
{
    for (auto _ : state) {
        const char* header = nullptr;
        benchmark::DoNotOptimize(tesk::selectModel(7, &header));
        benchmark::DoNotOptimize(header);
    }
}
BENCHMARK(SelectBuiltinModel);

} // namespace

BENCHMARK_MAIN();
