/*
 * Turns one planned piece of a file into the bytes the compressor pulls through get(). The
 * constructor reads the piece once to hash it, then settings choose the source: models 1 and 2
 * keep the bytes in memory as a BWT block and close the file, while the others read the file a
 * second time or read what the preprocessing command wrote. Because the piece may be read twice,
 * the planned identity is checked again around those reads. With a negative block size the pieces
 * share one static post processor, so they have to be tested in stream order.
 */
#include "archiver/file_to_compress.h"

#include "archiver/builtin_models.h"
#include "archiver/errors.h"
#include "archiver/file_routines.h"
#include "archiver/input_file.h"
#include "archiver/settings.h"

#include "format/post_processor.h"
#include "format/sha1.h"

#include "platform/path_text.h"
#include "platform/process_spawn.h"

#include <cstring>
#include <divsufsort.h>
#include <memory>
#include <mutex>

namespace tesk {
namespace {

// With -bs every piece is in the one block of the one job, and the pcomp
// that tests them carries its state from piece to piece as the decoder's
// will.
std::unique_ptr<libtesk::PostProcessor> solidPostProcessor;

} // namespace

void buildBwtBlock(std::vector<uint8_t>& data, int64_t n)
{
    if (n > kMaxBwtBlock)
        raiseError("block too big for BWT");
    data.resize(static_cast<size_t>(n) + 5);
    std::vector<saidx_t> work(static_cast<size_t>(n > 0 ? n : 1));
    // Transforms in place and returns the primary index p. An empty block skips the call with p =
    // 0 and ends up as 255 followed by four zero bytes.
    const saidx_t p = n > 0 ? divbwt(data.data(), data.data(), work.data(), static_cast<saidx_t>(n)) : 0;
    if (p < 0 || p > n)
        raiseError("BWT failed");
    // Opens a one-byte gap at p for the 255. For "banana" divbwt gives "annbaa" and p = 4, so the
    // block becomes "annb", 255, "aa", then 4 0 0 0: 6 + 5 = 11 bytes.
    std::memmove(data.data() + p + 1, data.data() + p, static_cast<size_t>(n - p));
    data[static_cast<size_t>(p)] = 255;
    for (int i = 0; i < 4; ++i)
        data[static_cast<size_t>(n) + 1 + i] = static_cast<uint8_t>(static_cast<uint32_t>(p) >> (8 * i));
}

// runState is 0 at a fresh start, 1 after a single byte and 2 when a count is due. "aaaaa" comes
// out as a, a, 3 and "aab" as a, a, 0, b. A run of 258 gives a, a, 255 and then a new a, since one
// count covers at most 255 copies.
int RunLengthCoder::next()
{
    // Tested before the end of data, so a block ending in two equal bytes still delivers its count
    // of 0 before -1.
    if (runState == 2) {
        int k = 0;
        const uint8_t previous = data[position - 1];
        while (k < 255 && position < data.size() && data[position] == previous) {
            ++k;
            ++position;
        }
        runState = 0;
        return k;
    }
    if (position >= data.size())
        return -1;
    // runState > 0 also guards data[position - 1]: it is 0 at the first byte, where there is no
    // previous one.
    runState = (runState > 0 && data[position] == data[position - 1]) ? 2 : 1;
    return data[position++];
}

namespace {

[[noreturn]] void changedWhileRead(const std::string& name)
{
    std::fprintf(stderr, "%s: changed while being read\n", name.c_str());
    raiseError("input changed");
}

} // namespace

void FileToCompress::expectUnchanged(bool atNameToo) const
{
    platform::FileIdentity now;
    // With file null this check is skipped, and only the name can be compared.
    if (file != nullptr && (!platform::identifyOpenFile(file, now) || !(now == planned_)))
        changedWhileRead(name_);
    // replaced under its name (a rename over it) while this copy was read
    if (atNameToo && (!platform::identifyPath(platform::toSystemPath(name_), now) || !(now == planned_)))
        changedWhileRead(name_);
}

FileToCompress::FileToCompress(const std::string& name, int64_t offset, int64_t length, int job,
                               const platform::FileIdentity& planned)
    : name_(name), planned_(planned)
{
    const bool bwt = settings.modelNumber == 1 || settings.modelNumber == 2;
    remaining = length;
    // Opened as the planning opened it: a FIFO put in the file's place
    // since then must not hold the job forever.
    bool regular = false;
    file = openInput(name, regular);
    if (file == nullptr) {
        printSystemError(name.c_str());
        raiseError("file not found");
    }
    if (!regular) {
        std::fclose(file);
        file = nullptr;
        std::fprintf(stderr, "%s: not a regular file\n", name.c_str());
        raiseError("file not found");
    }
    // Checks the open handle, which catches a file swapped in between planning and this open.
    expectUnchanged(false);
    if (offset != 0 && !fseek64(file, offset))
        raiseError("fseek64 failed");
    libtesk::Sha1 sha1;
    if (bwt) {
        // Tested before the resize, so an oversized piece is refused without allocating for it.
        if (length > kMaxBwtBlock)
            raiseError("block too big for BWT");
        buffer.resize(static_cast<size_t>(length) + 5);
    }
    std::vector<char> chunk(1 << 16);
    int64_t read = 0;
    while (read < length) {
        const size_t ask = static_cast<size_t>(std::min<int64_t>(length - read, static_cast<int64_t>(chunk.size())));
        const size_t n = std::fread(chunk.data(), 1, ask, file);
        for (size_t i = 0; i < n; ++i)
            sha1.put(static_cast<unsigned char>(chunk[i]));
        if (bwt)
            std::memcpy(buffer.data() + read, chunk.data(), n);
        read += static_cast<int64_t>(n);
        if (n < ask)
            break; // the file shrank since it was planned, or cannot be read
    }
    // A read that failed must not pass for a file that shrank: the archive
    // would hold a cut copy with a digest that vouches for it.
    if (std::ferror(file)) {
        printSystemError(name.c_str());
        raiseError("read error");
    }
    if (read != length)
        changedWhileRead(name);
    expectUnchanged(true);
    size = read;
    std::memcpy(digest, sha1.digest(), 20);
    // Back to the start of the piece for the second read, by get() or by the copy in preprocess.
    // The seek also drops buffered data, so that read does not reuse old bytes.
    if (!fseek64(file, offset))
        raiseError("fseek64 failed");
    if (bwt) {
        std::fclose(file);
        file = nullptr;
        // over the bytes read, never over the padding of a shrunken file
        buildBwtBlock(buffer, size);
        return;
    }
    if (settings.preprocessCommand != nullptr)
        preprocess(name, offset, length, job);
}

void FileToCompress::preprocess(const std::string& name, int64_t offset, int64_t length, int job)
{
    std::string input = name;
    std::string copy;
    // The command takes a file name and no offset, so only a piece known to be the whole file goes
    // by its own name. With a block size of 1000, 400 bytes at offset 0 qualify; 1000 bytes at 0
    // may have more behind them and 400 bytes at 1000 have some before, so both are copied.
    if (!(settings.blockSize <= 0 || (offset == 0 && length < settings.blockSize))) {
        copy = tempFileName(job) + ".in";
        FILE* out = openFile(copy, "wb");
        if (out == nullptr) {
            printSystemError(copy.c_str());
            raiseError("Cannot create preprocessor temporary block");
        }
        std::vector<char> chunk(1 << 16);
        int64_t copied = 0;
        while (copied < length) {
            const size_t ask = static_cast<size_t>(std::min<int64_t>(length - copied, static_cast<int64_t>(chunk.size())));
            const size_t n = std::fread(chunk.data(), 1, ask, file);
            if (n > 0 && std::fwrite(chunk.data(), 1, n, out) != n)
                break;
            copied += static_cast<int64_t>(n);
            if (n < ask)
                break;
        }
        // ferror must be asked before fclose ends the stream. fclose can fail as well, when its
        // last flush does not fit on the disk.
        const bool bad = std::ferror(out) != 0;
        if (std::fclose(out) != 0 || bad) {
            printSystemError(copy.c_str());
            deleteFile(copy);
            raiseError("Cannot create preprocessor temporary block");
        }
        if (std::ferror(file)) {
            printSystemError(name.c_str());
            deleteFile(copy);
            raiseError("read error");
        }
        if (copied != length) {
            deleteFile(copy);
            changedWhileRead(name);
        }
        expectUnchanged(true);
        if (settings.verbose)
            std::fprintf(stderr, "Copied %1.0f bytes of %s+%1.0f to %s\n", static_cast<double>(copied),
                         name.c_str(), static_cast<double>(offset), copy.c_str());
        input = copy;
    }
    // From here until the output is opened file is null, so the check after the command compares
    // the name alone.
    std::fclose(file);
    file = nullptr;
    const std::string output = tempFileName(job) + ".out";
    // A stale output from an earlier piece must never pass for this one's.
    std::remove(platform::toSystemPath(output).c_str());
    std::vector<std::string> argv = platform::splitWords(settings.preprocessCommand);
    if (settings.verbose) {
        std::string line = settings.preprocessCommand;
        std::fprintf(stderr, "%s %s %s\n", line.c_str(), input.c_str(), output.c_str());
    }
    if (!argv.empty()) {
        argv.push_back(platform::toSystemPath(input));
        argv.push_back(platform::toSystemPath(output));
        const platform::SpawnResult result = platform::runProgram(argv);
        if (!result.succeeded()) {
            if (!copy.empty())
                deleteFile(copy);
            if (!result.started)
                std::fprintf(stderr, "cannot run %s\n", argv[0].c_str());
            else if (result.signal != 0)
                std::fprintf(stderr, "%s ended by signal %d\n", argv[0].c_str(), result.signal);
            else
                std::fprintf(stderr, "%s exited with %d\n", argv[0].c_str(), result.exitCode);
            raiseError("preprocessing failed");
        }
    }
    // The command read the file itself: it must have read the planned one.
    if (copy.empty())
        expectUnchanged(true);
    file = openFile(output, "rb");
    if (file == nullptr) {
        printSystemError(output.c_str());
        if (!copy.empty())
            deleteFile(copy);
        raiseError("preprocessing failed");
    }
    // The output's length is not known in advance: -1 makes get() read to the end of the file and
    // skip the planned-length checks.
    remaining = -1;
    if (!copy.empty())
        deleteFile(copy);
    if (settings.noTest)
        return;

    std::unique_ptr<libtesk::PostProcessor> own;
    libtesk::PostProcessor* post;
    // The shared post processor outlives this call and keeps its state for the next piece; any
    // other block size gets a new one each time.
    if (settings.blockSize < 0) {
        if (!solidPostProcessor)
            solidPostProcessor = std::make_unique<libtesk::PostProcessor>();
        post = solidPostProcessor.get();
    } else {
        own = std::make_unique<libtesk::PostProcessor>();
        post = own.get();
    }
    libtesk::Sha1 sha1;
    post->setSha1(&sha1);
    post->setOutput(nullptr);
    // State 0 means no program has been loaded yet. Later pieces of a solid block find it loaded
    // and must not send it again, or it would be taken as data.
    if (post->getState() == 0) {
        const unsigned char* h = reinterpret_cast<const unsigned char*>(settings.hcompHeader);
        post->reset(h[4], h[5]);
        // Feeds what a decoder would see first: 1, the code length low byte first, then the code.
        // A headerLength of 306 gives 300, sent as 44 and 1 (1 * 256 + 44).
        const int codeLength = headerLength(settings.pcompHeader) - 6;
        post->writeByte(1);
        post->writeByte(codeLength & 255);
        post->writeByte((codeLength >> 8) & 255);
        for (int i = 0; i < codeLength; ++i)
            post->writeByte(static_cast<unsigned char>(settings.pcompHeader[8 + i]));
    }
    int c;
    while ((c = getc_unlocked(file)) != EOF)
        post->writeByte(c);
    // Marks the end of the piece, letting the program emit what it still holds before the digest
    // is compared.
    post->writeByte(-1);
    // The test consumed the output; get() has to deliver it from the first byte.
    std::rewind(file);
    // digest was taken from the original bytes in the constructor, so equality shows that the
    // postprocessed output restores them.
    if (std::memcmp(sha1.digest(), digest, 20) != 0) {
        std::fclose(file);
        file = nullptr;
        std::fprintf(stderr, "pre/post test failed: %s+%1.0f\n", name.c_str(), static_cast<double>(offset));
        raiseError("pre/post test failed");
    }
    // sha1 is local, while a shared post processor lives on and must not keep a pointer to it.
    post->setSha1(nullptr);
    if (settings.verbose)
        std::fprintf(stderr, "%s+%1.0f pre/post test passed\n", name.c_str(), static_cast<double>(offset));
}

FileToCompress::~FileToCompress()
{
    if (file != nullptr)
        std::fclose(file);
}

int FileToCompress::get()
{
    if (settings.modelNumber == 2)
        return position < buffer.size() ? buffer[position++] : -1;
    if (settings.modelNumber == 1)
        return runLength.next();
    if (remaining == 0) {
        // The piece is read a second time here: it must be what was hashed.
        if (!endChecked) {
            endChecked = true;
            expectUnchanged(true);
        }
        return -1;
    }
    // Counted down before the read, so hitting EOF with remaining >= 0 means a missing byte: with
    // 1 left it drops to 0, and EOF then raises. Only -1 accepts EOF as the normal end.
    if (remaining > 0)
        --remaining;
    const int c = getc_unlocked(file);
    if (c == EOF) {
        if (std::ferror(file))
            raiseError("read error");
        if (remaining >= 0)
            changedWhileRead(name_); // shorter than planned
        return -1;
    }
    return c;
}

} // namespace tesk
