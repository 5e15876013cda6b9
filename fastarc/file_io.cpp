/*
 * Serves the callers' reads and writes from block-sized buffers, for one source and one
 * destination held in file-level state. A read first uses up what the last system call left over,
 * then refills through read_fully_once; file writes collect in a buffer and leave through
 * write_fully. settings.unbuffered is consulted on each transfer and again at the close, so it
 * must not change while a file is open, and aio_reserve must precede unbuffered transfers. A
 * destination ends either in aclose_write, which delivers the tail and then keeps or commits the
 * file, or in discard_destination.
 */
#include "fastarc/file_io.h"

#include "fastarc/messages.h"
#include "fastarc/settings.h"
#include "platform/created_file.h"
#include "platform/replacing_output.h"
#include "platform/unbuffered_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr size_t kBlock = 65536;

struct AlignedBuffer {
    uint8_t* data = nullptr;
    size_t size = 0;

    // Replaces the block and carries over the first keep bytes, or fewer if the new size is
    // smaller. The allocation is rounded up because aligned_alloc wants a multiple of the
    // alignment, while size records the unrounded request. On failure the old block stays as it
    // was.
    bool resize(size_t bytes, size_t keep)
    {
        const size_t rounded = (bytes + kBlock - 1) / kBlock * kBlock;
        auto* fresh = static_cast<uint8_t*>(std::aligned_alloc(kBlock, rounded));
        if (fresh == nullptr)
            return false;
        if (data != nullptr) {
            std::memcpy(fresh, data, keep < bytes ? keep : bytes);
            std::free(data);
        }
        data = fresh;
        size = bytes;
        return true;
    }
};

size_t largest_request = 0;
AlignedBuffer lookahead, read_block, write_block;
// Bytes at the front of lookahead that were read but not yet delivered. A refill leaves less than
// one block here, as it asks for the missing bytes rounded up to whole blocks.
size_t lookahead_count = 0;
// Bytes at the front of write_block that do not yet make a whole block; below kBlock between calls
// of awrite.
size_t pending_count = 0;

// Buffered mode keeps a small read-ahead of its own, so that the many
// small reads of an archive's records do not each cost a system call.
uint8_t read_ahead[kBlock];
size_t ahead_pos = 0;
size_t ahead_len = 0;

int source_fd = -1;
bool source_direct = false;
std::string source_name;

// Buffered mode gathers small writes to a file (records of small files,
// small restored files) into one system call; large ones go straight.
constexpr size_t kGatherSize = 4 * kBlock;
uint8_t gathered[kGatherSize];
size_t gathered_count = 0;

int dest_fd = -1;
bool dest_direct = false;
bool dest_is_stdout = false;
bool dest_open = false;
// Atomic because the progress display reads it while another worker may be in awrite. It is only a
// count and orders no other data, so relaxed access is enough.
std::atomic<uint64_t> written{0};

// A destination that replaces an existing file goes through a temporary
// file; a new one is made in place, and clean-up removes it only while its
// name still leads to the very file this run created.
platform::ReplacingOutput replacement;
bool dest_replacing = false;
platform::CreatedFile created;

bool create_new(int dir_fd, const std::string& name, const std::string& shown)
{
    dest_fd = created.create(dir_fd, name, shown);
    if (dest_fd < 0)
        return false;
    dest_direct = platform::prepareSequentialWrite(dest_fd, settings.unbuffered);
    return true;
}

bool replace_existing(int dir_fd, const std::string& name, const std::string& shown)
{
    // The archive named by the user keeps a link that stands under its
    // name; a file restored inside a folder replaces the link itself.
    if (!(dir_fd == AT_FDCWD ? replacement.open(shown) : replacement.openAt(dir_fd, name, shown)))
        return false;
    dest_replacing = true;
    // The descriptor belongs to the replacement's stream. It is therefore never closed directly
    // here: commit or abandon ends it, and dest_fd is merely reset.
    dest_fd = fileno(replacement.stream());
    dest_direct = settings.unbuffered && !replacement.writesInPlace() && platform::enterDirectMode(dest_fd);
    return true;
}

// One read: what it delivers, 0 at the end. A failing read is a failure of
// the run, never an early end of the data.
size_t read_fully_once(size_t n, uint8_t* buffer)
{
    for (;;) {
        const ssize_t r = read(source_fd, buffer, n);
        if (r >= 0)
            return static_cast<size_t>(r);
        if (errno == EINTR)
            continue;
        // A direct read can be refused for its alignment, for instance when a short read has moved
        // the buffer position off a block boundary. Reading then goes on through the cache from
        // the same place; with source_direct cleared, a second EINVAL is fatal.
        if (errno == EINVAL && source_direct && platform::leaveDirectMode(source_fd)) {
            source_direct = false;
            continue;
        }
        fatal("Error reading source file '%s'", source_name.c_str());
    }
}

// Reads until n bytes have come or the input ends.
size_t read_fully(size_t n, uint8_t* buffer)
{
    size_t got = 0;
    while (got < n) {
        const size_t r = read_fully_once(n - got, buffer + got);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// Reads at least minimum bytes (fewer only at the end), at most maximum,
// taking what each read delivers.
size_t read_at_least(size_t minimum, size_t maximum, uint8_t* buffer)
{
    size_t got = 0;
    while (got < minimum) {
        const size_t r = read_fully_once(maximum - got, buffer + got);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// Example: with 100 bytes left over and n = 300, those 100 are copied, the refill reads at least
// 200 and at most 65536 bytes, and 200 of them complete the request, leaving ahead_pos at 200.
size_t buffered_read(size_t n, uint8_t* buffer)
{
    size_t got = ahead_len - ahead_pos < n ? ahead_len - ahead_pos : n;
    std::memcpy(buffer, read_ahead + ahead_pos, got);
    ahead_pos += got;
    if (got == n)
        return n;
    const size_t rest = n - got;
    // The read-ahead is empty at this point, so a large remainder can go straight into the
    // caller's buffer without a second copy.
    if (rest >= kBlock)
        return got + read_fully(rest, buffer + got);
    ahead_pos = 0;
    // Asking only for rest as the minimum keeps a pipe that delivers little at a time from
    // blocking the caller for bytes it did not request.
    ahead_len = read_at_least(rest, kBlock, read_ahead);
    const size_t take = ahead_len < rest ? ahead_len : rest;
    std::memcpy(buffer + got, read_ahead, take);
    ahead_pos = take;
    return got + take;
}

// Writes all n bytes unless the system refuses; returns what was written.
size_t write_fully(int fd, bool& direct, const uint8_t* buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, buffer + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno == EINVAL && direct && platform::leaveDirectMode(fd)) {
            direct = false;
            continue;
        }
        break;
    }
    return done;
}

bool flush_gathered()
{
    const size_t n = gathered_count;
    // Cleared before writing, so that bytes whose write failed are not sent again by a later
    // flush.
    gathered_count = 0;
    return write_fully(dest_fd, dest_direct, gathered, n) == n;
}

size_t gathered_write(const uint8_t* buffer, size_t n)
{
    // Example with the limit of 262144: 200000 bytes gathered and 100000 more do not fit, so the
    // 200000 are written first and the 100000 start the buffer anew. Flushing before a large
    // direct write also keeps the bytes in order.
    if (gathered_count + n <= kGatherSize) {
        std::memcpy(gathered + gathered_count, buffer, n);
        gathered_count += n;
        return n;
    }
    if (gathered_count > 0 && !flush_gathered())
        return 0;
    if (n >= kGatherSize)
        return write_fully(dest_fd, dest_direct, buffer, n);
    std::memcpy(gathered, buffer, n);
    gathered_count = n;
    return n;
}

// The aligned buffers are sized for largest_request; a larger request would run past their ends.
void check_request(size_t n)
{
    if (n > largest_request)
        fatal("Internal error, aread(%d) with largest_request == %d", static_cast<int>(n),
              static_cast<int>(largest_request));
}

} // namespace

void aio_reserve(size_t request)
{
    // Up to kBlock - 1 bytes can be pending when a full request arrives, and a read rounded up to
    // blocks grows by no more than that. For a request of 100000 this gives 165535 bytes,
    // allocated as 196608.
    const size_t bytes = request + kBlock - 1;
    if (!lookahead.resize(bytes, lookahead.size) || !read_block.resize(bytes, read_block.size) ||
        !write_block.resize(bytes, write_block.size))
        fatal("Error allocating memory - decrease -T and -K flags");
    largest_request = request;
}

bool aopen_read(const std::string& name)
{
    lookahead_count = 0;
    ahead_pos = 0;
    ahead_len = 0;
    source_name = name;
    if (name == "<stdin>") {
        source_fd = STDIN_FILENO;
        source_direct = false;
        return true;
    }
    return aopen_read_at(AT_FDCWD, name, name);
}

bool aopen_read_at(int dir_fd, const std::string& name, const std::string& shown)
{
    lookahead_count = 0;
    ahead_pos = 0;
    ahead_len = 0;
    source_name = shown;
    source_fd = platform::openSequentialReadAt(dir_fd, name, settings.unbuffered, source_direct);
    return source_fd >= 0;
}

size_t aread(size_t n, uint8_t* buffer)
{
    if (!settings.unbuffered)
        return buffered_read(n, buffer);
    check_request(n);
    if (lookahead_count >= n) {
        std::memcpy(buffer, lookahead.data, n);
        std::memmove(lookahead.data, lookahead.data + n, lookahead_count - n);
        lookahead_count -= n;
        return n;
    }
    const size_t c = lookahead_count;
    const size_t wanted = n - c;
    // Example: n = 100 with nothing held asks for 65536 bytes, delivers 100 and keeps 65436 for
    // the next calls.
    const size_t ask = (wanted + kBlock - 1) / kBlock * kBlock;
    const size_t got = read_fully(ask, read_block.data);
    std::memcpy(buffer, lookahead.data, c);
    // read_fully comes up short only at the end of the input, so what was held plus what came is
    // all that remains.
    if (got < wanted) {
        std::memcpy(buffer + c, read_block.data, got);
        lookahead_count = 0;
        return c + got;
    }
    std::memcpy(buffer + c, read_block.data, wanted);
    lookahead_count = got - wanted;
    std::memcpy(lookahead.data, read_block.data + wanted, lookahead_count);
    return n;
}

uint64_t aread_u64()
{
    uint8_t bytes[8];
    if (aread(8, bytes) != 8)
        fatal("Unexpected end of source file -- try the -R flag to recover");
    uint64_t value = 0;
    // The lowest byte comes first in the archive, so the loop starts from the last one: bytes 1, 2
    // and six zeros give 2 * 256 + 1 = 513. The result does not depend on the machine's byte
    // order.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void aclose_read()
{
    // Standard input is left open, and a source that was never opened (-1) is skipped.
    if (source_fd > STDIN_FILENO)
        close(source_fd);
    source_fd = -1;
}

bool is_source_file(int dir_fd, const std::string& name)
{
    // A link inside a folder is replaced, not written through.
    const int follow = dir_fd == AT_FDCWD ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat source {}, target {};
    // Device and inode together identify a file, so a hard link to the source under another name
    // is recognised too. A target that does not exist is not the source.
    return source_fd >= 0 && fstat(source_fd, &source) == 0 && fstatat(dir_fd, name.c_str(), &target, follow) == 0 &&
           source.st_dev == target.st_dev && source.st_ino == target.st_ino;
}

uint64_t source_size()
{
    const platform::FileIdentity identity = source_identity();
    return identity.regular ? static_cast<uint64_t>(identity.size) : UINT64_MAX;
}

platform::FileIdentity source_identity()
{
    platform::FileIdentity identity;
    if (source_fd < 0 || !platform::identifyDescriptor(source_fd, identity) || !identity.regular)
        return {};
    return identity;
}

uint64_t source_offset()
{
    // lseek fails on a pipe, which counts as offset 0. Call this before the first aread:
    // afterwards the position also covers bytes read ahead but not yet delivered.
    const off_t at = source_fd < 0 ? -1 : lseek(source_fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool aopen_write(const std::string& name, bool replace)
{
    if (name != "<stdout>")
        return aopen_write_at(AT_FDCWD, name, name, replace);
    written.store(0, std::memory_order_relaxed);
    pending_count = 0;
    gathered_count = 0;
    dest_is_stdout = true;
    dest_replacing = false;
    dest_fd = STDOUT_FILENO;
    dest_direct = false;
    return true;
}

bool aopen_write_at(int dir_fd, const std::string& name, const std::string& shown, bool replace)
{
    written.store(0, std::memory_order_relaxed);
    pending_count = 0;
    gathered_count = 0;
    dest_is_stdout = false;
    dest_replacing = false;
    struct stat st {};
    // Not following links makes a dangling link count as existing, so it takes the replacement
    // path.
    const bool exists = fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (replace && exists)
        dest_open = replace_existing(dir_fd, name, shown);
    else
        dest_open = create_new(dir_fd, name, shown) ||
                    (replace && errno == EEXIST && replace_existing(dir_fd, name, shown));
    return dest_open;
}

size_t awrite(const uint8_t* buffer, size_t n)
{
    // Counted before the bytes reach the file, so the total includes what still waits in a buffer.
    // aclose_write relies on this for the final length.
    written.fetch_add(n, std::memory_order_relaxed);
    if (dest_is_stdout)
        return write_fully(dest_fd, dest_direct, buffer, n);
    if (!settings.unbuffered)
        return gathered_write(buffer, n);
    check_request(n);
    std::memcpy(write_block.data + pending_count, buffer, n);
    pending_count += n;
    // Only whole blocks go out; the remainder moves to the front, so that the next transfer again
    // starts at the aligned address.
    const size_t whole = pending_count / kBlock * kBlock;
    const size_t done = write_fully(dest_fd, dest_direct, write_block.data, whole);
    std::memmove(write_block.data, write_block.data + whole, pending_count - whole);
    pending_count -= whole;
    return done == whole ? n : 0;
}

void awrite_u64(uint64_t value)
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    if (awrite(bytes, 8) != 8)
        fatal("Disk full while writing destination file");
}

bool aclose_write()
{
    if (dest_is_stdout)
        return close(STDOUT_FILENO) == 0;
    bool ok = gathered_count == 0 || flush_gathered();
    if (settings.unbuffered) {
        // The padding only keeps the last transfer whole; the cut below
        // gives the file its exact length.
        const size_t padded = (pending_count | (kBlock - 1)) + 1;
        std::memset(write_block.data + pending_count, 0, padded - pending_count);
        ok = write_fully(dest_fd, dest_direct, write_block.data, padded) == padded;
        pending_count = 0;
        if (ok)
            ok = ftruncate(dest_fd, static_cast<off_t>(written.load())) == 0;
        if (ok && !dest_direct)
            platform::dropCachedPages(dest_fd);
    }
    if (dest_replacing) {
        // Bytes that did not all arrive leave the temporary file for fatal
        // to remove; a commit that fails removes it itself. Either way the
        // old file stands.
        if (!ok)
            return false;
        dest_fd = -1;
        if (!replacement.commit())
            return false;
        dest_open = false;
        return true;
    }
    const bool closed = close(dest_fd) == 0;
    // Reset even if close failed, so that discard_destination, which still sees dest_open set,
    // removes the file without closing the descriptor twice.
    dest_fd = -1;
    if (ok && closed) {
        created.keep();
        dest_open = false;
        return true;
    }
    return false;
}

uint64_t total_written()
{
    return written.load(std::memory_order_relaxed);
}

bool destination_identity(uint64_t& device, uint64_t& inode)
{
    struct stat st {};
    if (dest_fd < 0 || fstat(dest_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    device = static_cast<uint64_t>(st.st_dev);
    inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

void discard_destination()
{
    // dest_open is cleared by a successful aclose_write and just below, so finished files stay and
    // a repeated call does nothing; fatal can make two calls when a handler returns.
    if (!dest_open || dest_is_stdout)
        return;
    gathered_count = 0;
    pending_count = 0;
    dest_open = false;
    if (dest_replacing) {
        dest_fd = -1;
        replacement.abandon();
        return;
    }
    if (dest_fd >= 0)
        close(dest_fd);
    dest_fd = -1;
    created.remove();
}

} // namespace tarvik
