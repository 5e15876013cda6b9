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
// The same for the file name inside the open folder dir_fd, stored under
// that name; path names it in messages.
void compress_entry_at(int dir_fd, std::string path, std::string name);

// A source that cannot be archived: with -C (and not standard input) the
// skipped line, and the run goes on; otherwise the run ends.
void source_cannot_be_opened(const std::string& path);

// Restores the chunk records after an "F" record into path ("<stdout>" for
// standard output; nothing is written with -D).
void decompress_entry(std::string path);
// The same into the file name inside the open folder dir_fd; path names it
// in messages and is the way to it from the working directory.
void decompress_entry_at(int dir_fd, std::string name, std::string path);

// Reads the chunk records after an "F" record whose file is not restored:
// nothing is written, and neither it nor its bytes count as restored.
void skip_entry();
// Whether the chunks being read are those of a file skipped.
bool skipping_entry();

// Bytes restored so far for the current file; recovery moves it on.
uint64_t restored_in_file();
void set_restored_in_file(uint64_t value);

void show_progress(const char* mode, bool force);

} // namespace tarvik
