#pragma once
// Every byte of the source (archive, file to compress or standard input) and
// of the destination (archive, restored file or standard output) passes
// here. One source and one destination are open at a time. In unbuffered
// mode (-B) files bypass the system cache: every transfer is a whole number
// of 64 KiB blocks from 64 KiB aligned buffers, and the layer keeps the
// surplus itself. Not locked: the pipeline calls it under its own mutexes.

#include "platform/file_identity.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

// Unbuffered mode only: the largest aread/awrite request, and the buffers
// for it. Called again, it keeps what the buffers hold.
void aio_reserve(size_t request);

bool aopen_read(const std::string& name);   // "<stdin>" is standard input
// The file name inside the open folder dir_fd; shown names it in messages.
bool aopen_read_at(int dir_fd, const std::string& name, const std::string& shown);
size_t aread(size_t n, uint8_t* buffer);     // fewer than n only at the end
uint64_t aread_u64();
void aclose_read();
// Whether name inside dir_fd (or AT_FDCWD) is the open source itself
// (writing it would destroy what is being read).
bool is_source_file(int dir_fd, const std::string& name);
// Size of a source that is a regular file; UINT64_MAX for anything else.
uint64_t source_size();
// What tells whether a source file changed while it was read: its
// identity, size and last change, taken from the open file (a source that
// is not a regular file has none and never compares as changed).
platform::FileIdentity source_identity();
// Where reading the source begins: 0 for a file opened here, but standard
// input may be a file that its caller has read from already.
uint64_t source_offset();

// "<stdout>" is standard output. Any other name is a new file, created
// only where nothing stands (false with EEXIST otherwise), so that fatal
// removes only what this run made. With replace, an existing file is
// replaced only by a complete one: the bytes go to a temporary file beside
// it that aclose_write renames over it, and fatal removes just that
// temporary file; a device or FIFO is written in place and never removed.
bool aopen_write(const std::string& name, bool replace = false);
// The same for name inside the open folder dir_fd (so that a tree deeper
// than the system's path limit can be restored); shown is its path from
// the working directory, for messages and for replacing an existing file.
bool aopen_write_at(int dir_fd, const std::string& name, const std::string& shown, bool replace);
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

// Closes a destination that is still open and removes what this run made
// for it: the temporary file of a replacement, or a new file while its name
// still leads to it. Standard output, devices, FIFOs, files that stood
// there before and destinations closed earlier are left alone. For fatal.
void discard_destination();

} // namespace tarvik
