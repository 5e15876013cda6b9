// Whole blocks coded and decoded through the arithmetic coder, with each
// component type alone and with the built-in level headers.

#include <gtest/gtest.h>

#include "tests/format/predictor_fixture.h"
#include "tests/support/run_program.h"

using namespace predictortest;

namespace {

// Checks that data coded under a block header comes back unchanged, by crossing a list of named
// headers with a list of inputs. The round-trip tests compress, decompress and compare. One of
// them also has each form of the predictor, generated and reference, read what the other wrote.
// The last test changes header bytes inside a finished archive and expects an error or different
// data.
struct NamedHeader {
    const char* name;
    std::string header;
};

// One header per component type, each with the inputs it needs; the level
// headers of the compressor.
std::vector<NamedHeader> modelHeaders()
{
    const std::vector<int>& hcomp = orderTwoHashing();
    auto header = [&](std::vector<Record> records) { return blockHeader(1, 2, records, hcomp); };
    // A component names its inputs by their position in the list, and they must stand before it.
    // The MIX at position 3, for instance, starts at 0 and takes 3 inputs, which are exactly the
    // three records ahead of it.
    return {
        {"const", header({{1, 200}})},
        {"cm", header({{2, 12, 30}})},
        {"icm", header({{3, 10}})},
        {"match", header({{4, 12, 16}})},
        {"avg", header({{2, 10, 255}, {3, 8}, {5, 0, 1, 100}})},
        {"mix2", header({{3, 8}, {2, 10, 60}, {6, 4, 0, 1, 40, 255}})},
        {"mix", header({{3, 8}, {2, 10, 60}, {4, 10, 14}, {7, 6, 0, 3, 24, 255}})},
        {"isse", header({{3, 8}, {8, 10, 0}})},
        {"sse", header({{2, 10, 20}, {9, 6, 0, 32, 255}})},
        {"level 1", levelHeader(1)},
        {"level 2", levelHeader(2)},
        {"level 3", levelHeader(3)},
    };
}

std::string repetitive(size_t size)
{
    const std::string phrase = "the same words again and again, ";
    std::string s;
    // Appends whole phrases of 32 characters until the size is reached, then cuts the surplus:
    // 6000 bytes take 188 phrases, 6016 characters, and lose 16.
    while (s.size() < size)
        s += phrase;
    s.resize(size);
    return s;
}

// Records of a little binary table: counters, small values, zero padding.
std::string binaryTable(size_t size)
{
    std::string s;
    for (uint32_t i = 0; s.size() < size; ++i) {
        // Sixteen bytes in the machine's byte order; record 9 is 9, 81, 0, 0xFFFF0001. The last
        // field repeats every eight records.
        const uint32_t fields[4] = {i, i * i % 1000, 0, 0xFFFF0000u | (i & 7)};
        s.append(reinterpret_cast<const char*>(fields), sizeof fields);
    }
    s.resize(size);
    return s;
}

std::vector<std::pair<const char*, std::string>> inputs()
{
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"random", suite::pseudoRandomBytes(6000, 3)},
        {"repetitive", repetitive(20000)},
        {"text", suite::pseudoText(30000, 5)},
        {"binary", binaryTable(12000)},
    };
}

TEST(PredictorRoundTrip, EveryModelRestoresEveryInputByteForByte)
{
    for (const NamedHeader& model : modelHeaders()) {
        for (const auto& [what, data] : inputs()) {
            SCOPED_TRACE(std::string(model.name) + " / " + what);
            const std::string archive = compressBlock(model.header, data);
            EXPECT_EQ(decompressAll(archive), data);
        }
    }
}

TEST(PredictorRoundTrip, GeneratedAndReferenceFormsWriteTheSameArchiveAndReadEachOther)
{
    const std::string data = suite::pseudoText(8000, 11) + suite::pseudoRandomBytes(2000, 12) + repetitive(6000);
    for (const NamedHeader& model : modelHeaders()) {
        SCOPED_TRACE(model.name);
        const std::string generated = compressBlock(model.header, data, true);
        const std::string reference = compressBlock(model.header, data, false);
        EXPECT_EQ(generated, reference);
        // Each form decodes the archive of the other, so a decoder that only agrees with its own
        // encoder would show up here.
        EXPECT_EQ(decompressAll(generated, false), data);
        EXPECT_EQ(decompressAll(reference, true), data);
    }
}

TEST(PredictorRoundTrip, RepetitiveInputShrinksFarBelowItsSize)
{
    const std::string data = repetitive(100000);
    // The bound is 2000 bytes for 100000 bytes of input.
    for (int level = 1; level <= 3; ++level)
        EXPECT_LT(compressBlock(levelHeader(level), data).size(), data.size() / 50) << level;
}

TEST(PredictorRoundTrip, AnotherHeaderDecodesWrongOrFailsButStaysInBounds)
{
    const std::string data = suite::pseudoText(20000, 9);
    const std::string archive = compressBlock(levelHeader(2), data);
    // The second ISSE's input (header offset 14) and the MIX's rate (offset
    // 31) change under the coded data; the length stays the same.
    for (auto [at, value] : {std::pair{14, 0}, std::pair{31, 25}}) {
        std::string altered = archive;
        // The sum before the offset skips what precedes the header in the archive, so offset 14 is
        // archive byte 32 and offset 31 is byte 49.
        altered[13 + 3 + 2 + at] = static_cast<char>(value);
        std::string restored;
        // When decoding throws, the assignment never happens and restored stays empty, so the
        // check below accepts either an error or wrong data.
        const std::string error = errorOf([&] { restored = decompressAll(altered); });
        EXPECT_TRUE(!error.empty() || restored != data) << at;
    }
}

} // namespace
