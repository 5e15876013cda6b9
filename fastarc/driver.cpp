#include "fastarc/driver.h"

#include "fastarc/archive_format.h"
#include "fastarc/benchmark.h"
#include "fastarc/directory_walk.h"
#include "fastarc/extraction.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/run_totals.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "fastarc/thread_buffers.h"
#include "platform/console_test.h"
#include "platform/full_path.h"
#include "platform/same_file.h"
#include "platform/standard_streams.h"
#include "platform/tick_counter.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvik {

namespace {

std::vector<std::string> args;

// With -o standard output carries only data, so the banner and the DEFAULT
// lines move to standard error.
FILE* report_stream = stdout;

// The banner and the DEFAULT lines come out before what follows on
// standard error. A failure on standard output is kept for the end of the
// run, where it makes the exit code 1.
void flush_reports()
{
    if (report_stream == stdout)
        platform::flushStandardOutput();
    else
        std::fflush(report_stream);
}

void print_banner(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] == '-' && std::strchr(argv[1], 'o') != nullptr)
        report_stream = stderr;
    std::fprintf(report_stream, "Tavolen_PTHREADed rev. 0++ - threaded wrapper of tarvik\n\n");
    flush_reports();
}

void open_archive(const std::string& source)
{
    if (!aopen_read(source))
        fatal("Error opening source file '%s' - aborted", source.c_str());
}

void read_archive_header(const std::string& source)
{
    uint8_t header[kHeaderSize] = {};
    open_archive(source);
    aread(8, header);
    const uint64_t chunk_size = aread_u64();
    settings.chunk_size = chunk_size;
    if (source != "<stdin>") {
        aclose_read();
        if (settings.unbuffered)
            aio_reserve(static_cast<size_t>(chunk_size + kChunkSlack));
        // Read again from the start, so that reading goes on at the first
        // record.
        open_archive(source);
        aread(kHeaderSize, header);
    } else if (settings.unbuffered) {
        aio_reserve(static_cast<size_t>(chunk_size + kChunkSlack));
    }
    if (std::strncmp(reinterpret_cast<const char*>(header), kMagic, 6) != 0)
        fatal("Source file was not compressed with tarvik");
    if (header[6] != '1')
        fatal("Version %d.x.x is required to decompress this file", static_cast<signed char>(header[6]) - 48);
    if (chunk_size > kMaxArchiveChunkSize)
        fatal("Source file is corrupted - try the -R flag to recover");
}

// An empty destination is the current directory; the root keeps its only
// separator.
std::string destination_directory(const std::string& argument)
{
    const std::string stripped = strip_trailing_separator(argument);
    if (stripped.empty() && !argument.empty())
        return argument;
    return stripped;
}

uint32_t synchronised_tick()
{
    const uint32_t first = platform::tickCount();
    while (platform::tickCount() == first) {
    }
    return platform::tickCount();
}

} // namespace

int run_decompression(const std::string& archive, const std::string& destination)
{
    if (settings.recover)
        settings.thread_count = 1;
    if (settings.unbuffered)
        aio_reserve(static_cast<size_t>(settings.chunk_size + kChunkSlack));
    read_archive_header(archive);
    alloc_thread_buffers(settings.chunk_size);

    uint32_t start = 0;
    if (settings.test_decompress)
        start = synchronised_tick();
    if (settings.to_stdout)
        extract_archive("", true);
    else
        extract_archive(destination_directory(destination), false);
    double elapsed = 0;
    if (settings.test_decompress)
        elapsed = static_cast<double>(static_cast<uint32_t>(platform::tickCount() - start));
    aclose_read();

    const uint64_t restored = total_bytes.load();
    if (settings.recover) {
        print_msg(3, "%sWrote %s bytes in %s file(s) of which %s bytes are bad\n", kClearLine,
                  format_thousands(static_cast<int64_t>(restored + bad_bytes)).c_str(),
                  format_thousands(file_count).c_str(), format_thousands(static_cast<int64_t>(bad_bytes)).c_str());
        print_msg(3, "\nNote: There may be more errors than listed. Files may be missing or placed\n"
                     "in wrong directories and files may contain fragments of other files.");
    } else {
        print_msg(3, "%sWrote %s bytes in %s file(s).", kClearLine,
                  format_thousands(static_cast<int64_t>(restored)).c_str(), format_thousands(file_count).c_str());
    }
    print_msg(3, "\n");
    const int code = unrestored_entries == 0 ? 0 : 1;
    if (settings.test_decompress) {
        const uint64_t speed =
            elapsed == 0 ? 0 : static_cast<uint64_t>(static_cast<int64_t>(double(restored >> 20) / elapsed * 1000));
        std::fprintf(report_stream, "Tavolen_PTHREADed: DEFAULT_THREAD_COUNT: %d\n", settings.default_thread_count);
        std::fprintf(report_stream, "Tavolen_PTHREADed: DEFAULT_COMPRESSION_LEVEL: %d\n", DEFAULT_COMPRESSION_LEVEL);
        std::fprintf(report_stream, "Tavolen_PTHREADed: DEFAULT_COMPRESS_CHUNK_SIZE: %d\n",
                     static_cast<int>(DEFAULT_COMPRESS_CHUNK_SIZE));
        std::fprintf(report_stream, "Tavolen_PTHREADed: Decompression RAM-to-RAM performance: %" PRIu32 "MB/s\n",
                     static_cast<uint32_t>(speed));
        flush_reports();
    }
    return code;
}

namespace {

// The archive file: never one that stands there without -f, never the file
// being archived or standard input (writing it would destroy the data
// before it is read), and with -f the old file is replaced only once the
// new archive is complete. The file about to be replaced is noted in
// identity, so that the walk does not archive it.
void open_destination_archive(const std::string& destination, const std::string& source,
                              ArchiveIdentity& identity)
{
    // Anything under the name counts, also a file that cannot be read.
    struct stat st {};
    const bool exists = lstat(destination.c_str(), &st) == 0;
    if (exists && !settings.overwrite)
        fatal("Destination file '%s' already exists", destination.c_str());
    const bool is_input = settings.from_stdin ? platform::isSameFile(STDIN_FILENO, destination.c_str())
                                              : platform::isSameFile(source.c_str(), destination.c_str());
    if (is_input)
        fatal("Destination file '%s' is also the source - aborted", destination.c_str());
    if (exists && stat(destination.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        identity.files.push_back({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    if (!aopen_write(destination, settings.overwrite)) {
        if (errno == EEXIST)
            fatal("Destination file '%s' already exists", destination.c_str());
        fatal("Error creating destination file '%s' - aborted", destination.c_str());
    }
}

int run_compression()
{
    const int first = settings.first;
    alloc_thread_buffers(settings.chunk_size);
    if (settings.unbuffered)
        aio_reserve(static_cast<size_t>(settings.chunk_size + kChunkSlack));

    const std::string destination = settings.to_stdout ? std::string() : args.back();
    const std::string& source = args[first + 1];
    // The name given for standard input is stored as typed, and may be a
    // path; one that restoring would refuse makes no archive at all.
    if (settings.from_stdin) {
        const NameFault fault = entry_name_fault(source, NameForm::Path);
        if (fault != NameFault::None)
            fatal("%s '%s' - aborted", name_fault_text(fault), source.c_str());
    }
    ArchiveIdentity identity;
    if (settings.to_stdout) {
        if (!aopen_write("<stdout>"))
            fatal("Error creating destination file '%s' - aborted", "<stdout>");
    } else {
        open_destination_archive(destination, source, identity);
    }
    if (awrite(reinterpret_cast<const uint8_t*>(kMagic), 8) != 8)
        fatal("Disk full while writing destination file");
    awrite_u64(settings.chunk_size);

    if (settings.from_stdin) {
        compress_entry("<stdin>", source);
    } else {
        identity.full_path = platform::fullPath(destination);
        FileId written_id;
        if (destination_identity(written_id.device, written_id.inode))
            identity.files.push_back(written_id);
        set_archive_identity(identity);
        const SourcePattern split = split_source_pattern(source);
        if (!split.pattern.empty())
            compress_directory(split.directory, split.pattern);
    }
    if (file_count == 0)
        fatal("0 files found. Are you missing a search pattern such as '*'?");
    const uint64_t written = total_written();
    if (!aclose_write())
        fatal("Disk full while writing destination file");
    print_msg(3, "%sCompressed %s bytes in %s file(s) into %s bytes", kClearLine,
              format_thousands(static_cast<int64_t>(total_bytes.load())).c_str(),
              format_thousands(file_count).c_str(), format_thousands(static_cast<int64_t>(written)).c_str());
    print_msg(3, "\n");
    // The archive is complete for what could be read, but it is not all
    // that was asked for: a run that passed sources over with -C, or read
    // a file that changed meanwhile, says so.
    return skipped_sources == 0 && changed_sources == 0 ? 0 : 1;
}

} // namespace

int tarvik_main(int argc, char** argv, int default_thread_count)
{
    settings.default_thread_count = default_thread_count;
    print_banner(argc, argv);
    args.assign(argv, argv + argc);
    parse_flags(argc, argv);
    settings.console = platform::isConsole(2);
    // Standard input and output carry bytes unchanged here; there is no
    // text mode to leave, and the threads need no extra set-up.

    const Settings& s = settings;
    const int stdout_bonus = s.to_stdout ? 1 : 0;
    if (s.benchmark && !s.from_stdin && argc == 3) {
        run_benchmark(args[2]);
        return 0;
    }
    if ((s.decompress || s.test_decompress || s.recover) && argc + stdout_bonus == (s.from_stdin ? 3 : 4))
        return run_decompression(s.from_stdin ? "<stdin>" : args[2],
                                 s.to_stdout ? std::string() : args[s.from_stdin ? 2 : 3]);
    if (s.decompress)
        print_usage();
    if (argc >= s.first + 3 - stdout_bonus)
        return run_compression();
    print_usage();
}

} // namespace tarvik
