#pragma once
// One planned piece as the compressor's input: hashed while it is read,
// and delivered as it is, as a BWT block (-m2), a run-length coded BWT
// block (-m1), or as the output of the model's preprocessor.

#include "format/streams.h"

#include "platform/file_identity.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tesk {

// The -m1 run-length coding, byte by byte: after two equal bytes a count
// (0..255) of the further copies skipped; the byte after a count starts
// afresh.
class RunLengthCoder {
public:
    explicit RunLengthCoder(const std::vector<uint8_t>& block) : data(block) {}
    int next();

private:
    const std::vector<uint8_t>& data;
    size_t position = 0;
    int runState = 0;
};

// The piece is read from the file planning saw: when the file is opened,
// and once the piece is read, it must still be that file (same identity,
// size and modification time), and the piece must be read to its planned
// length; else "%s: changed while being read" and the piece raises an
// error, so that no archive holds a piece of another file or a cut one.
class FileToCompress : public libtesk::Reader {
public:
    FileToCompress(const std::string& name, int64_t offset, int64_t length, int job,
                   const platform::FileIdentity& planned);
    ~FileToCompress() override;
    FileToCompress(const FileToCompress&) = delete;
    FileToCompress& operator=(const FileToCompress&) = delete;

    int get() override;

    int64_t size = 0;          // bytes of the piece actually read
    unsigned char digest[20] = {};

private:
    void preprocess(const std::string& name, int64_t offset, int64_t length, int job);
    // Raises unless the file (open, and at its name) is still as planned.
    void expectUnchanged(bool atNameToo) const;

    std::string name_;
    platform::FileIdentity planned_;
    FILE* file = nullptr;
    int64_t remaining = 0;
    bool endChecked = false; // the read from the file itself ended as planned
    std::vector<uint8_t> buffer; // -m1, -m2: the transformed block
    size_t position = 0;
    RunLengthCoder runLength{buffer};
};

// Builds the -m1/-m2 block for n bytes of data (n + 5 bytes: the BWT with
// 255 at the primary index, then the index, 32-bit little-endian).
// Raises an error when the transform fails.
void buildBwtBlock(std::vector<uint8_t>& data, int64_t n);

} // namespace tesk
