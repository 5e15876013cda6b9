#include "fastarc/pipeline.h"

#include "fastarc/archive_format.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/recovery.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "fastarc/thread_buffers.h"
#include "fastarc/worker_pool.h"
#include "platform/tick_counter.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>

namespace tarvik {

uint32_t file_count = 0;
uint32_t skipped_sources = 0;
uint32_t changed_sources = 0;
uint32_t unrestored_entries = 0;
std::atomic<uint64_t> total_bytes{0};
uint64_t bad_bytes = 0;

namespace {

// Locks are always taken in this order: output, input, progress.
pthread_mutex_t input_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t output_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t progress_mutex = PTHREAD_MUTEX_INITIALIZER;

uint64_t next_sequence = 0;
uint64_t write_sequence = 0;   // output_mutex
uint64_t file_offset = 0;      // output_mutex
uint64_t restored = 0;         // output_mutex
bool end_seen = false;         // input_mutex
// The file's chunks are read and checked, but nothing is written or
// counted for it: an entry that is not restored.
bool discarding = false;

uint32_t last_draw_tick = 0;   // progress_mutex, as are the two below
uint32_t last_speed_tick = 0;
uint32_t progress_speed = 0;
uint64_t speed_mark = 0;

// Holds a mutex until released or until the scope ends, so that a failure
// that unwinds (the test harness's fatal handler) leaves nothing locked.
class MutexLock {
public:
    explicit MutexLock(pthread_mutex_t& mutex) : mutex_(mutex) { lock(); }
    ~MutexLock()
    {
        if (held_)
            unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    void lock()
    {
        pthread_mutex_lock(&mutex_);
        held_ = true;
    }
    void unlock()
    {
        held_ = false;
        pthread_mutex_unlock(&mutex_);
    }

private:
    pthread_mutex_t& mutex_;
    bool held_ = false;
};

// Polling rather than a condition variable: a worker whose turn has not
// come gives way until the one before it has written.
void wait_for_turn(MutexLock& output, uint64_t sequence)
{
    while (sequence != write_sequence) {
        output.unlock();
        platform::yieldProcessor();
        output.lock();
    }
}

void read_exact_or_end(uint8_t* buffer, size_t n)
{
    if (aread(n, buffer) != n)
        fatal("Unexpected end of source file -- try the -R flag to recover");
}

void* compress_worker(void* argument)
{
    const int t = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    const size_t chunk_size = static_cast<size_t>(settings.chunk_size);
    for (;;) {
        show_progress("c", false);
        MutexLock output(output_mutex);
        const uint64_t sequence = next_sequence++;
        // Taking the input lock before giving up the output lock keeps the
        // reads in sequence-number order.
        MutexLock input(input_mutex);
        output.unlock();
        const size_t n = aread(chunk_size, source_buffer[t]);
        input.unlock();
        if (n == 0)
            return nullptr;

        // The chunk goes behind room for its record's lead, so that the
        // whole record is one write.
        uint8_t* const record = destination_buffer[t];
        uint8_t* const chunk = record + kChunkRecordLead;
        // The codec leaves the padding of a very short body as it finds it:
        // cleared, no bytes of an earlier chunk reach the archive, and the
        // archive does not depend on which worker took which chunk.
        std::memset(chunk, 0, falvex::FVX_LONG_HEADER_SIZE + falvex::FVX_MIN_BODY_SIZE);
        const uint32_t c = falvex::fvx_compress(settings.level, *codec_state[t], source_buffer[t], chunk,
                                                static_cast<uint32_t>(n));
        const uint32_t sum = adler32(chunk, c);

        output.lock();
        wait_for_turn(output, sequence);
        put_chunk_record_lead(record, file_offset, sum);
        total_bytes.fetch_add(n, std::memory_order_relaxed);
        file_offset += n;
        ++write_sequence;
        // A chunk near its largest size, with the lead, would pass the file
        // layer's largest request: then the lead goes on its own.
        if (kChunkRecordLead + c <= settings.chunk_size + kChunkSlack) {
            write_exact(record, kChunkRecordLead + c);
        } else {
            write_exact(record, kChunkRecordLead);
            write_exact(chunk, c);
        }
        output.unlock();
        if (n != chunk_size)
            return nullptr;
    }
}

// A chunk that cannot be what the writer made: its sum may be right, but
// it would restore to nothing, to more than a chunk, or past its own bytes.
uint32_t decode_chunk(int t, uint32_t stored_size)
{
    const uint8_t* chunk = source_buffer[t];
    const int level = falvex::fvx_chunk_level(chunk[0]);
    const uint32_t declared = falvex::fvx_stored_uncompressed_size(chunk);
    if (level < falvex::FVX_MIN_LEVEL || level > falvex::FVX_MAX_LEVEL || declared == 0 ||
        declared > settings.chunk_size)
        return 0;
    const uint32_t n = falvex::fvx_decompress(level, *codec_state[t], chunk, stored_size,
                                              destination_buffer[t], static_cast<size_t>(settings.chunk_size));
    return n == declared ? n : 0;
}

void* decompress_worker(void* argument)
{
    const int t = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    uint8_t* chunk = source_buffer[t];
    bool resynchronised = false;
    show_progress("d", true);
    for (;;) {
        MutexLock input(input_mutex);
        show_progress("d", false);
        if (end_seen)
            return nullptr;
        if (resynchronised) {
            // The recovery scan has already read the marker and offset.
            resynchronised = false;
        } else {
            read_exact_or_end(chunk, kMarkerSize);
            if (chunk[0] == 'N') {
                aread_u64();
            } else if (chunk[0] == 'E') {
                end_seen = true;
                aread_u64();
                if (!discarding)
                    ++file_count;
                return nullptr;
            } else {
                fatal("Data error, not recoverable");
            }
        }
        uint8_t sum_bytes[4];
        read_exact_or_end(sum_bytes, 4);
        const uint32_t sum = read_u32_le(sum_bytes);
        read_exact_or_end(chunk, falvex::FVX_HEADER_PEEK);
        const uint32_t stored_size = falvex::fvx_stored_chunk_size(chunk);
        if (stored_size > settings.chunk_size + kChunkSlack)
            fatal("Data error, not recoverable");
        if (stored_size < falvex::FVX_HEADER_PEEK) {
            // A broken header: where its chunk ends is unknown, so no other
            // worker may read on before the scan (or the end of the run).
            resynchronised = true;
            recover_scan();
        } else {
            read_exact_or_end(chunk + falvex::FVX_HEADER_PEEK, stored_size - falvex::FVX_HEADER_PEEK);
        }
        const uint64_t sequence = next_sequence++;
        input.unlock();
        // A second chunk record shows the file is worth more workers.
        if (sequence == 1)
            start_helpers();

        uint32_t n = 0;
        if (!resynchronised && (adler32(chunk, stored_size) != sum || (n = decode_chunk(t, stored_size)) == 0)) {
            resynchronised = true;
            recover_scan();
        }

        MutexLock output(output_mutex);
        wait_for_turn(output, sequence);
        ++write_sequence;
        if (!resynchronised && !discarding) {
            total_bytes.fetch_add(n, std::memory_order_relaxed);
            restored += n;
            if (!settings.test_decompress && awrite(destination_buffer[t], n) != n)
                fatal("Disk full while writing destination file");
        }
    }
}

// Workers beyond the file's chunks would only read its end; a file that
// grows while it is read is still read whole by the workers there are.
int compress_workers_needed()
{
    const uint64_t size = source_size();
    if (size == UINT64_MAX)
        return settings.thread_count;
    const uint64_t chunks = size / settings.chunk_size + 1;
    return chunks < static_cast<uint64_t>(settings.thread_count) ? static_cast<int>(chunks) : settings.thread_count;
}

// The file just opened as the source: its records, through the workers.
// What is stored is what was read; a file that changed meanwhile (its size
// or its last change differ from those before its "F" record, or fewer or
// more bytes came than it held) is not what the user had at any moment,
// and the run says so and fails.
void compress_open_source(const std::string& path, const std::string& name)
{
    const platform::FileIdentity before = source_identity();
    const uint64_t size = before.regular ? static_cast<uint64_t>(before.size) : 0;
    const uint64_t start = source_offset();
    const uint64_t expected = size - (start < size ? start : size);
    print_msg(2, "%s    %s\n", kClearLine, name.c_str());
    show_progress("c", true);
    write_entry_record(kTagFile, name);
    ++file_count;
    next_sequence = 0;
    write_sequence = 0;
    file_offset = 0;
    run_workers(compress_worker, compress_workers_needed());
    write_end_record();
    const platform::FileIdentity after = source_identity();
    aclose_read();
    if (before.regular && (after != before || file_offset != expected)) {
        print_msg(4, "%s%s: Source file '%s' changed while being read\n", kClearLine, "tarvik", path.c_str());
        ++changed_sources;
    }
}

} // namespace

uint64_t restored_in_file()
{
    return restored;
}

void set_restored_in_file(uint64_t value)
{
    restored = value;
}

void source_cannot_be_opened(const std::string& path)
{
    if (settings.continue_on_error && path != "<stdin>") {
        print_msg(4, "%s%s: Error opening source file '%s' - skipped\n", kClearLine, "tarvik", path.c_str());
        ++skipped_sources;
        return;
    }
    fatal("Error opening source file '%s' - aborted", path.c_str());
}

void compress_entry(std::string path, std::string name)
{
    if (!aopen_read(path))
        return source_cannot_be_opened(path);
    compress_open_source(path, name);
}

void compress_entry_at(int dir_fd, std::string path, std::string name)
{
    if (!aopen_read_at(dir_fd, name, path))
        return source_cannot_be_opened(path);
    compress_open_source(path, name);
}

void decompress_entry(std::string path)
{
    decompress_entry_at(AT_FDCWD, path, path);
}

void decompress_entry_at(int dir_fd, std::string name, std::string path)
{
    next_sequence = 0;
    write_sequence = 0;
    end_seen = false;
    restored = 0;
    discarding = false;
    if (!settings.test_decompress) {
        // Restoring over the archive being read (a file or standard input)
        // would destroy it; Windows refuses such an open through its sharing
        // rules, and so does this.
        if (path != "<stdout>" && is_source_file(dir_fd, name))
            fatal("Destination file '%s' is also the source - aborted", path.c_str());
        const bool opened = path == "<stdout>" ? aopen_write(path)
                                               : aopen_write_at(dir_fd, name, path, settings.overwrite);
        if (!opened)
            fatal("Error creating destination file '%s' - aborted", path.c_str());
    }
    run_workers_on_demand(decompress_worker, settings.thread_count);
    if (!settings.test_decompress && path != "<stdout>" && !aclose_write())
        fatal("Disk full while writing destination file");
}

void skip_entry()
{
    next_sequence = 0;
    write_sequence = 0;
    end_seen = false;
    restored = 0;
    discarding = true;
    run_workers_on_demand(decompress_worker, settings.thread_count);
    discarding = false;
}

bool skipping_entry()
{
    return discarding;
}

void show_progress(const char* mode, bool force)
{
    const uint32_t draw_reading = platform::tickCount();
    const uint32_t speed_reading = platform::tickCount();
    MutexLock progress(progress_mutex);
    const uint32_t since_draw = draw_reading - last_draw_tick;
    const uint32_t since_speed = speed_reading - last_speed_tick;
    if (since_speed > 3000) {
        const uint64_t now_bytes = total_bytes.load(std::memory_order_relaxed);
        progress_speed = static_cast<uint32_t>((now_bytes - speed_mark) / since_speed);
        speed_mark = now_bytes;
        last_speed_tick = platform::tickCount();
    }
    if (force || since_draw > 400) {
        last_draw_tick = platform::tickCount();
        const int64_t mib = static_cast<int64_t>(total_bytes.load(std::memory_order_relaxed) >> 20);
        const int speed = static_cast<int>(progress_speed >> 10);
        if (mode[0] == 'c')
            print_msg(1, "%s    Compressed %s MiB (%d MiB/s) into %s MiB\r", kClearLine,
                      format_thousands(mib).c_str(), speed,
                      format_thousands(static_cast<int64_t>(total_written() >> 20)).c_str());
        else
            print_msg(1, "%s    Wrote %s MiB (%d MiB/s)\r", kClearLine, format_thousands(mib).c_str(), speed);
    }
}

} // namespace tarvik
