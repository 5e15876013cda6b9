#pragma once
// One planned piece as the compressor's input: hashed while it is read,
// and delivered as it is, as a BWT block (-m2), a run-length coded BWT
// block (-m1), or as the output of the model's preprocessor.

#include "format/streams.h"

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

class FileToCompress : public libtesk::Reader {
public:
    FileToCompress(const std::string& name, int64_t offset, int64_t length, int job);
    ~FileToCompress() override;
    FileToCompress(const FileToCompress&) = delete;
    FileToCompress& operator=(const FileToCompress&) = delete;

    int get() override;

    int64_t size = 0;          // bytes of the piece actually read
    unsigned char digest[20] = {};

private:
    void preprocess(const std::string& name, int64_t offset, int64_t length, int job);

    FILE* file = nullptr;
    int64_t remaining = 0;
    std::vector<uint8_t> buffer; // -m1, -m2: the transformed block
    size_t position = 0;
    RunLengthCoder runLength{buffer};
};

// Builds the -m1/-m2 block for n bytes of data (n + 5 bytes: the BWT with
// 255 at the primary index, then the index, 32-bit little-endian).
// Raises an error when the transform fails.
void buildBwtBlock(std::vector<uint8_t>& data, int64_t n);

} // namespace tesk
