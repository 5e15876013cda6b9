#pragma once
// The run's settings, written once by parse_flags before any other work and
// only read afterwards (the chunk size excepted: decompression takes it
// from the archive header).

#include <cstdint>

namespace tarvik {

constexpr int DEFAULT_COMPRESSION_LEVEL = 3;
constexpr uint64_t DEFAULT_COMPRESS_CHUNK_SIZE = 524288;
constexpr int MAX_THREAD_COUNT = 256;
constexpr int MIN_CHUNK_KIB = 64;
constexpr int MAX_CHUNK_KIB = 32768;

struct Settings {
    bool decompress = false;       // -d
    bool test_decompress = false;  // -D
    bool recurse = false;          // -r
    bool verbose = false;          // -v
    bool to_stdout = false;        // -o
    bool from_stdin = false;       // -i
    bool benchmark = false;        // -m
    bool recover = false;          // -R
    bool overwrite = false;        // -f
    bool continue_on_error = false;// -C
    bool unbuffered = false;       // -B
    int priority = -1;             // -P, -1 when not given
    int level = DEFAULT_COMPRESSION_LEVEL;
    int thread_count = 0;          // the variant's default until -T
    uint64_t chunk_size = DEFAULT_COMPRESS_CHUNK_SIZE;
    int first = 0;                 // 1 when argv[1] is the flag argument
    bool console = false;          // standard error is a terminal
    int default_thread_count = 0;  // the variant's build constant
};

extern Settings settings;

// Fills settings from the flag argument; a bad one ends the run.
void parse_flags(int argc, char** argv);

// -1 when letter is absent, else the number right after its first
// occurrence; a missing or zero number ends the run.
int parse_flag_value(const char* flags, char letter);

} // namespace tarvik
