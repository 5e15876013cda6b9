/*
 * Stores one sorted run of positions in a temporary file and checks that it reads back unchanged.
 * The calls go create, writePositions, rewind, read_le32 until it gives -1, then checkReads.
 * Writing and reading feed the same order-sensitive digest, and the two sums are compared at the
 * end.
 */
#include "bitpredict/grell/run_file.h"

#include "platform/anonymous_temp_file.h"

namespace grell {

RunFile::~RunFile()
{
    if (file_) fclose(file_);
}

void RunFile::create()
{
    file_ = platform::openAnonymousTempFile();
    if (!file_) throw systemFailure("tmpfile()");
}

GrellFailure RunFile::writeFailure() { return systemFailure("temporary run file"); }

GrellFailure RunFile::readFailure()
{
    return {"temporary run file: read back wrong\n", GrellFailure::Channel::Stderr};
}

void RunFile::writePositions(const int32_t* positions, int32_t count)
{
    uint8_t chunk[65536];
    size_t used = 0;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t v = uint32_t(positions[k]);
        written_ = digest(written_, v);
        chunk[used++] = uint8_t(v);
        chunk[used++] = uint8_t(v >> 8);
        chunk[used++] = uint8_t(v >> 16);
        chunk[used++] = uint8_t(v >> 24);
        // The chunk size is a multiple of 4, so it fills exactly between positions; the second
        // test writes out the remainder.
        if (used == sizeof chunk || k + 1 == count) {
            if (fwrite(chunk, 1, used, file_) != used) throw writeFailure();
            used = 0;
        }
    }
}

void RunFile::rewind()
{
    if (fflush(file_) != 0 || ferror(file_)) throw writeFailure();
    std::rewind(file_);
}

int32_t RunFile::read_le32()
{
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int c = getc_unlocked(file_);
        v |= uint32_t(c & 255) << shift;
        // An end inside a value also gives -1 and leaves the digest alone, so the missing position
        // shows up in checkReads.
        if (c == EOF) return -1;
    }
    read_ = digest(read_, v);
    return int32_t(v);
}

void RunFile::checkReads() const
{
    if (ferror(file_)) throw systemFailure("temporary run file");
    // The sums agree only once the whole run has been read, so an earlier call throws.
    if (read_ != written_) throw readFailure();
}

} // namespace grell
