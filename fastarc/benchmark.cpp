/*
 * Measures how fast the codec compresses and then restores one file held in memory, with the file
 * read before any clock starts. run_benchmark gives each worker an equal slice in its own source
 * buffer, runs the compression trials and then the decompression trials, and keeps the best speed
 * of each. That order matters: the decompression workers read the chunks which the last
 * compression trial left in the destination buffers. The workers share only the slice length and
 * the settings, which stay fixed while they run, and hand back their speeds as thread results.
 */
#include "fastarc/benchmark.h"

#include "fastarc/messages.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "fastarc/thread_buffers.h"
#include "platform/tick_counter.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr uint64_t kLargestBenchmarkFile = 536870912;
constexpr uint64_t kSmallestAccurateFile = 262144;
constexpr uint32_t kWindowMs = 3000;
constexpr int kTrials = 3;

uint32_t slice = 0;

// Every window starts on a tick edge, so all workers measure whole passes
// over the same span.
uint32_t start_on_tick_edge()
{
    const uint32_t first = platform::tickCount();
    while (platform::tickCount() == first) {
    }
    return platform::tickCount();
}

// The speed travels in the thread's pointer-sized result, so the workers need no shared place to
// write to. It is in whole KiB per second: 3145728000 bytes in 3000 ms give 1024000. Both callers
// leave their loops only after kWindowMs, so elapsed is not zero here.
void* finish(uint64_t bytes, uint32_t start)
{
    const uint32_t elapsed = platform::tickCount() - start;
    const auto kib_per_second = static_cast<intptr_t>(double(bytes) / elapsed * 1000 / 1024);
    return reinterpret_cast<void*>(kib_per_second);
}

void* bench_compress_thread(void* argument)
{
    const int t = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    uint64_t bytes = 0;
    const uint32_t start = start_on_tick_edge();
    // The clock is looked at only between passes, so a slow pass runs beyond the window; finish
    // divides by the time really taken, not by kWindowMs.
    while (platform::tickCount() - start < kWindowMs) {
        falvex::fvx_compress(settings.level, *codec_state[t], source_buffer[t], destination_buffer[t], slice);
        bytes += slice;
    }
    return finish(bytes, start);
}

void* bench_decompress_thread(void* argument)
{
    const int t = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    const uint8_t* chunk = destination_buffer[t];
    // The level and both sizes come from the chunk's own header and are fetched before the clock
    // starts, so the loop times little besides decoding.
    const int level = falvex::fvx_chunk_level(chunk[0]);
    const uint32_t chunk_bytes = falvex::fvx_stored_chunk_size(chunk);
    const uint32_t restores = falvex::fvx_stored_uncompressed_size(chunk);
    uint64_t bytes = 0;
    const uint32_t start = start_on_tick_edge();
    while (platform::tickCount() - start < kWindowMs) {
        if (level != 0)
            falvex::fvx_decompress(level, *codec_state[t], chunk, chunk_bytes, source_buffer[t], slice);
        bytes += restores;
    }
    return finish(bytes, start);
}

// One trial: all workers at once; the sum of their speeds in MiB/s.
double run_trial(void* (*thread)(void*))
{
    pthread_t threads[MAX_THREAD_COUNT];
    for (int t = 0; t < settings.thread_count; ++t) {
        if (pthread_create(&threads[t], nullptr, thread, reinterpret_cast<void*>(static_cast<intptr_t>(t))) != 0)
            fatal("Error creating thread - decrease -T flag");
    }
    int64_t kib_per_second = 0;
    for (int t = 0; t < settings.thread_count; ++t) {
        void* result = nullptr;
        // Joining every worker before returning also means that no thread still uses the buffers
        // when the next trial starts or the chunk sizes are read.
        pthread_join(threads[t], &result);
        kib_per_second += reinterpret_cast<intptr_t>(result);
    }
    return double(kib_per_second) / 1024;
}

bool read_all(int fd, uint8_t* buffer, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, buffer + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        // End of file before n bytes counts as a failure too, since a partly filled slice would be
        // measured as if it were whole.
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

} // namespace

void run_benchmark(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        fatal("Error opening source file '%s' - aborted", path.c_str());
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size == 0 || size > kLargestBenchmarkFile)
        fatal("File too large for benchmark");
    if (size < kSmallestAccurateFile)
        print_msg(4, "Note: File size should be at least 256 KiB for accurate results.\n");
    // Every worker needs at least one byte: the codec refuses empty input.
    if (size < static_cast<uint64_t>(settings.thread_count))
        settings.thread_count = static_cast<int>(size);
    // The division rounds down: 1000000 bytes on 3 workers give slices of 333333. The limits above
    // keep the result between 1 and what 32 bits hold.
    slice = static_cast<uint32_t>(size / static_cast<uint64_t>(settings.thread_count));

    alloc_thread_buffers(slice);
    print_msg(0, "Using %d threads/cores (change with -T flag). Please wait...\n", settings.thread_count);
    for (int t = 0; t < settings.thread_count; ++t) {
        if (!read_all(fd, source_buffer[t], slice))
            fatal("Error reading source file '%s'", path.c_str());
    }
    close(fd);

    double best = 0;
    uint64_t compressed = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const double speed = run_trial(bench_compress_thread);
        if (speed > best)
            best = speed;
        // Starting again at zero in each trial keeps the total to one set of chunks instead of
        // adding up all the trials.
        compressed = 0;
        for (int t = 0; t < settings.thread_count; ++t)
            compressed += falvex::fvx_stored_chunk_size(destination_buffer[t]);
    }
    print_msg(0, "Compressed %s bytes into %s (%.1f%%) at %.1f MiB/s\n",
              format_thousands(static_cast<int64_t>(size)).c_str(),
              format_thousands(static_cast<int64_t>(compressed)).c_str(),
              double(compressed) / double(size) * 100, best);

    best = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const double speed = run_trial(bench_decompress_thread);
        if (speed > best)
            best = speed;
    }
    print_msg(0, "Decompressed at %.1f MiB/s\n", best);
}

} // namespace tarvik
