/*
 * Builds the help text, prints it after a short banner and ends the process. help_text joins
 * literals with the limits and defaults of -T and -K, which are read from the settings and so
 * follow the code. The other flag descriptions are plain text, to be kept in step with parse_flags
 * by hand.
 */
#include "fastarc/messages.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"

#include <cstdlib>
#include <string>

namespace tarvik {

namespace {

std::string help_text()
{
    std::string t;
    // The range and default of -L are typed out in this block, so a change to the check in
    // parse_flags or to DEFAULT_COMPRESSION_LEVEL needs an edit here too.
    t += "Compression:\n"
         "    tarvik [-rovfCBPLKT] <source file/dir search pattern> <destination file>\n"
         "    tarvik -i[ovfBPLKT] <filename to give stdin data> <destination file>\n"
         "\n"
         "Decompression:\n"
         "    tarvik -d[ovfBPTn] <source file> <destination directory>\n"
         "\n"
         "Benchmark and recovery:\n"
         "    tarvik -m[LT] <source file>\n"
         "    tarvik -R <corrupted compressed file> <destination directory>\n"
         "\n"
         "Flags:\n"
         "    -d   Decompress\n"
         "    -D   Decompress without writing i.e. test-decompression\n"
         "    -Ln  Set compression level to n where n = 1, 2 or 3 (default = 3)\n"
         "    -r   Include sub directories during compression\n"
         "    -v   Show progress information during compression and decompression\n"
         "    -i   Read from stdin (omit source file or file/dir search pattern)\n"
         "    -o   Write to stdout (omit destination file or directory)\n"
         "    -f   Overwrite existing files during compression and decompression (default\n"
         "         is to abort)\n"
         "    -C   Continue if a source file cannot be opened during compression (default\n"
         "         is to abort)\n";
    // Shows default_thread_count because -T may have replaced thread_count. It must be set before
    // the help is printed, or the text says 0.
    t += "    -Tn  Use n threads/cores where n = 1 to " + int_to_string(MAX_THREAD_COUNT) +
         " (default = " + int_to_string(settings.default_thread_count) + "). Be aware of\n"
         "         memory usage with large n\n";
    // The default is held in bytes and shown in KiB: 524288 / 1024 gives 512.
    t += "    -Kn  Read from disk in n KiB chunks during compression where n = " +
         int_to_string(MIN_CHUNK_KIB) + " to\n"
         "         " + int_to_string(MAX_CHUNK_KIB) + " (default = " +
         int_to_string(static_cast<int32_t>(DEFAULT_COMPRESS_CHUNK_SIZE / 1024)) +
         "). Be aware of memory usage with large n\n";
    // No value is inserted from here on, so the default of 3 for -P is literal; settings.priority
    // itself holds -1 when the flag is absent.
    t += "    -B   Windows only: Disable file system caching (FILE_FLAG_NO_BUFFERING) to\n"
         "         prevent cache of other applications from being be flushed. Keep\n"
         "         enabled if files are small and need further processing\n"
         "    -Pn  Windows only: Set CPU and disk I/O priority to n where 1 = BACKGORUND\n"
         "         (Vista, 7, 2008 only), 2 = IDLE, 3 = NORMAL or 4 = ABOVE (default = 3)\n"
         "\n"
         "Examples of compression:\n"
         "    tarvik -rv d:\\dir\\* database.tq\n"
         "    tarvik -vfK4096T2 ../dir/*.xml database.tq 2> log.txt\n"
         "    tarvik -ovL3K *.xml > database.tq\n"
         "    type database.xml | tarvik -io database.xml > database.tq\n"
         "    type database.xml | tarvik -i database.xml database.tq\n"
         "\n"
         "Examples of decompression:\n"
         "    tarvik -d database.tq d:\\dir\n"
         "    tarvik -do database.tq > database.xml\n"
         "    type database.tq | tarvik -di .\n"
         "\n"
         "Notes:\n"
         "When compressing on *nix with -r flag, file/dir search pattern only filters in\n"
         "top level directory (directories matching in top level will be included fully).\n"
         "\n"
         "If a compressed file contains multiple files and is decompressed to stdout, all\n"
         "files will be concatenated in a continuous stream.\n"
         "\n"
         "It's recommended to use .tq as filename suffix.\n";
    return t;
}

} // namespace

void print_usage()
{
    print_msg(0, "tarvik 1.0 - fast threaded archiver\n");
    print_msg(0, "Using Falvex 1.4.1 compression library\n");
    print_msg(0, "Compiled for: ");
    // The brackets that mark the platform are part of the literals and are not worked out from the
    // build.
    print_msg(0, "Windows [*nix]    ");
    print_msg(0, "[x86/x64] RISC    ");
    print_msg(0, "32-bit [64-bit]");
    // Passing the help as an argument to %s lets a percent sign added to it print as itself. The
    // temporary string lives until the call returns.
    print_msg(0, "\n\n%s", help_text().c_str());
    // The status is non-zero, so a calling script sees a run that only printed help as failed.
    std::exit(255);
}

} // namespace tarvik
