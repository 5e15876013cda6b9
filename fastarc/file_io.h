#pragma once
// Every byte of the source (archive, file to compress or standard input) and
// of the destination (archive, restored file or standard output) passes
// here. One source and one destination are open at a time. In unbuffered
// mode (-B) files bypass the system cache: every transfer is a whole number
// of 64 KiB blocks from 64 KiB aligned buffers, and the layer keeps the
// surplus itself. Not locked: the pipeline calls it under its own mutexes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

// Unbuffered mode only: the largest aread/awrite request, and the buffers
// for it. Called again, it keeps what the buffers hold.
void aio_reserve(size_t request);

bool aopen_read(const std::string& name);   // "<stdin>" is standard input
size_t aread(size_t n, uint8_t* buffer);     // fewer than n only at the end
uint64_t aread_u64();
void aclose_read();
// Whether path names the open source itself (creating it would destroy
// what is being read).
bool is_source_file(const std::string& path);
// Size of a source that is a regular file; UINT64_MAX for anything else.
uint64_t source_size();

bool aopen_write(const std::string& name);  // "<stdout>" is standard output
size_t awrite(const uint8_t* buffer, size_t n);
void awrite_u64(uint64_t value);
// Completes the destination; false when its last bytes or its closing
// failed, in which case it still counts as open, so that fatal removes it.
bool aclose_write();

// Bytes accepted by awrite since the destination was opened; may be read
// from any thread.
uint64_t total_written();

// Device and inode of the destination when it is a regular file (also
// standard output redirected to one).
bool destination_identity(uint64_t& device, uint64_t& inode);

// Closes and deletes a destination file that is still open; standard
// output and destinations closed earlier are left alone. For fatal.
void discard_destination();

} // namespace tarvik
