/*
 * Looks up built-in headers and runs whole archives through the compressor and decompressor, with
 * generated code or the reference forms. Both the machine and the predictor are switched before
 * the first block, so one choice holds for the whole run. Decompression returns the joined output
 * and compares no digest, so callers must compare the text themselves.
 */
#include "tests/format/predictor_fixture.h"

#include "format/compressor.h"
#include "format/decompressor.h"
#include "tests/format/byte_streams.h"

namespace predictortest {

std::string levelHeader(int level)
{
    const uint8_t* entry = libtesk::builtInLevelHeaders;
    for (int k = 1;; ++k) {
        // Each entry starts with its length, low byte first, not counting those two bytes. A
        // length of 0 ends the list, so a level beyond it gives an empty string.
        const int length = entry[0] + 256 * entry[1];
        if (length == 0)
            return "";
        if (k == level)
            return std::string(reinterpret_cast<const char*>(entry), length + 2);
        entry += length + 2;
    }
}

const std::vector<int>& orderTwoHashing()
{
    // H[0] is stored after two hash steps and H[1] after four, so H needs two words (hbits 1). The
    // three b-- move b on by one only in an M of 4 bytes (-3 mod 4 = 1), hence mbits 2.
    static const std::vector<int> program = {0x60, 0x04, 0x1C, 0x3B, 0x0A, 0x3B, 0x70,
                                             0x19, 0x0A, 0x3B, 0x0A, 0x3B, 0x70, 0x38};
    return program;
}

std::string compressBlock(const std::string& header, const std::string& data, bool generated)
{
    formattest::StringReader in(data);
    formattest::StringWriter out;
    auto compressor = std::make_unique<libtesk::Compressor>();
    compressor->machine.setCodeGeneration(generated);
    compressor->encoder.predictor.setCodeGeneration(generated);
    compressor->setInput(&in);
    compressor->setOutput(&out);
    compressor->writeLocatorTag();
    compressor->beginBlock(header.data());
    compressor->beginSegment("piece", "size");
    compressor->writePostHeader();
    compressor->compressBytes(-1);
    libtesk::Sha1 digest;
    for (char c : data)
        digest.put(c);
    compressor->finishSegment(reinterpret_cast<const char*>(digest.digest()));
    compressor->finishBlock();
    return out.data;
}

std::string decompressAll(const std::string& archive, bool generated)
{
    formattest::StringReader in(archive);
    formattest::StringWriter out;
    auto decompressor = std::make_unique<libtesk::Decompressor>();
    decompressor->machine.setCodeGeneration(generated);
    decompressor->decoder.predictor.setCodeGeneration(generated);
    decompressor->setInput(&in);
    decompressor->setOutput(&out);
    while (decompressor->seekBlock()) {
        while (decompressor->readSegmentName()) {
            decompressor->readSegmentComment();
            decompressor->decompressBytes(-1);
            decompressor->readSegmentTrailer();
        }
    }
    return out.data;
}

} // namespace predictortest
