#pragma once
// One file's data through the workers: chunks are read in order under the
// input mutex, coded in parallel in each worker's own buffers, and written in
// order under the output mutex.

#include <cstdint>
#include <string>

namespace tarvik {

// Archives one file ("<stdin>" for standard input) under the given name:
// its "F" record, chunk records and end record.
void compress_entry(std::string path, std::string name);

// Restores the chunk records after an "F" record into path ("<stdout>" for
// standard output; nothing is written with -D).
void decompress_entry(std::string path);

// Bytes restored so far for the current file; recovery moves it on.
uint64_t restored_in_file();
void set_restored_in_file(uint64_t value);

void show_progress(const char* mode, bool force);

} // namespace tarvik
