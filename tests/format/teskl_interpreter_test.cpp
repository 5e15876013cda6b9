// Every case runs on the interpreter and on the generated code, which must
// agree instruction for instruction.
#include <gtest/gtest.h>

#include "format/libtesk.h"
#include "tests/format/byte_streams.h"
#include "tests/format/teskl_programs.h"

namespace {

using namespace formattest;
using libtesk::TesklMachine;

class TesklRun : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { m.setCodeGeneration(GetParam()); }
    void loadCode(std::initializer_list<int> code, int hbits = 2, int mbits = 2)
    {
        load(m, programHeader(bytes(code), hbits, mbits));
    }
    // The message of a failed run: the two forms word it differently.
    const char* runError() const { return GetParam() ? "Bad TESKL opcode" : "TESKL execution error"; }
    std::string errorOfRun(int input)
    {
        try {
            m.run(input);
        } catch (const libtesk::Error& e) {
            return e.what();
        }
        return "(no error)";
    }
    TesklMachine m;
};

TEST_P(TesklRun, DivisionAndModuloByZeroGiveZero)
{
    loadCode({71, 5, 159, 0, 56});
    m.run(0);
    EXPECT_EQ(m.a, 0u);
    loadCode({71, 5, 167, 0, 56});
    m.run(0);
    EXPECT_EQ(m.a, 0u);
    // Register divisors: b is 0 after initialisation.
    loadCode({71, 9, 153, 56});
    m.run(0);
    EXPECT_EQ(m.a, 0u);
    loadCode({71, 200, 15, 0, 161, 56}); // a%=b with b = R[0] = 0
    m.run(0);
    EXPECT_EQ(m.a, 0u);
    loadCode({71, 200, 159, 7, 56});
    m.run(0);
    EXPECT_EQ(m.a, 28u);
}

TEST_P(TesklRun, ByteExchangeKeepsTheHighBitsOfA)
{
    loadCode({103, 7, 32, 56});
    m.run(300);
    EXPECT_EQ(m.a, 263u);
    EXPECT_EQ(m.M[0], 44);
}

TEST_P(TesklRun, ShiftCountsAreTakenModulo32)
{
    loadCode({71, 200, 207, 33, 56});
    m.run(0);
    EXPECT_EQ(m.a, 400u);
    loadCode({79, 33, 71, 200, 201, 56}); // b = 33, a <<= b
    m.run(0);
    EXPECT_EQ(m.a, 400u);
    loadCode({215, 35, 56}); // a >>= 35 is a >>= 3
    m.run(64);
    EXPECT_EQ(m.a, 8u);
}

TEST_P(TesklRun, ComparisonsAreUnsigned)
{
    loadCode({4, 2, 239, 1, 56});
    m.run(0);
    EXPECT_EQ(m.a, 0xFFFFFFFFu);
    EXPECT_EQ(m.f, 1);
    loadCode({231, 1, 56}); // a < 1 with a = 2^32 - 1
    m.run(-1);
    EXPECT_EQ(m.f, 0);
}

TEST_P(TesklRun, JumpsThatFallThrough)
{
    // jmp 0, jt 5 with f = 0, then a++ and halt.
    loadCode({63, 0, 39, 5, 1, 56});
    m.run(10);
    EXPECT_EQ(m.a, 11u);
}

TEST_P(TesklRun, HashOnZeros)
{
    loadCode({59, 56});
    m.run(0);
    EXPECT_EQ(m.a, 512u * 773u);
    loadCode({60, 56}); // hashd with a = 1
    m.run(1);
    EXPECT_EQ(m.H[0], 513u * 773u);
}

TEST_P(TesklRun, ProgramOfOnlyItsFinalZeroFails)
{
    loadCode({});
    EXPECT_EQ(errorOfRun(0), runError());
}

TEST_P(TesklRun, UndefinedOpcodesFail)
{
    for (int op : {5, 6, 13, 14, 21, 22, 29, 30, 37, 38, 45, 46, 53, 54, 58, 61, 62, 120, 127, 240, 254}) {
        loadCode({1, op, 56});
        EXPECT_EQ(errorOfRun(0), runError()) << op;
        // The machine holds the state the failing instruction found.
        EXPECT_EQ(m.a, 1u) << op;
    }
}

TEST_P(TesklRun, LongJumpBounds)
{
    // a++, a > 3, jt to halt, lj 0 (back to the start), halt.
    loadCode({1, 239, 3, 39, 3, 255, 0, 0, 56});
    m.run(0);
    EXPECT_EQ(m.a, 4u);
    // A target of exactly codeEnd - codeBegin is past the program.
    loadCode({255, 4, 0});
    EXPECT_EQ(errorOfRun(0), runError());
    loadCode({255, 0xFF, 0xFF});
    EXPECT_EQ(errorOfRun(0), runError());
}

TEST_P(TesklRun, ControlLeavingTheProgramEndsInItsZeros)
{
    const std::initializer_list<int> programs[] = {
        {63, 127},  // jmp far past the end
        {63, 0x80}, // jmp back before the start
        {71},       // a= whose operand is the final 0, then past the end
        {1, 239},   // a> likewise
        {39},       // jt not taken: past the end
    };
    for (const auto& code : programs) {
        loadCode(code);
        EXPECT_EQ(errorOfRun(0), runError()) << code.size() << " bytes";
    }
}

TEST_P(TesklRun, RegistersMemoriesAndRPersistBetweenRuns)
{
    // b++, c--, d++, *d += a via hashd-free moves, r=a 3, out.
    loadCode({9, 18, 25, 112, 55, 3, 57, 56});
    for (int i = 0; i < 3; ++i)
        m.run(40 + i);
    EXPECT_EQ(m.b, 3u);
    EXPECT_EQ(m.c, 0xFFFFFFFDu);
    EXPECT_EQ(m.d, 3u);
    EXPECT_EQ(m.H[1], 40u);
    EXPECT_EQ(m.H[2], 41u);
    EXPECT_EQ(m.H[3], 42u);
    EXPECT_EQ(m.R[3], 42u);
    EXPECT_EQ(m.outputCount, 3);
    EXPECT_EQ(std::string(m.outputBuffer.begin(), 3), "()*");
}

TEST_P(TesklRun, MemoryIndexesWrapAtTheirMasks)
{
    // b = 5 with M of 4 bytes addresses M[1]; d = 6 with H of 4 words H[2].
    loadCode({79, 5, 103, 9, 95, 6, 119, 77, 56});
    m.run(0);
    EXPECT_EQ(m.M[1], 9);
    EXPECT_EQ(m.H[2], 77u);
}

TEST_P(TesklRun, HaltAloneRunsRepeatedly)
{
    loadCode({56});
    for (int i = 0; i < 5; ++i)
        m.run(i);
    EXPECT_EQ(m.a, 4u);
}

// Counts the writes: a full buffer goes out in one.
class CountingWriter : public StringWriter {
public:
    void write(const char* buf, int n) override
    {
        ++writes;
        StringWriter::write(buf, n);
    }
    int writes = 0;
};

TEST_P(TesklRun, OutputFlushesEveryFullBufferWithRegistersIntact)
{
    CountingWriter w;
    m.setOutput(&w);
    // b=1, c=2, d=3, then out.
    loadCode({79, 1, 87, 2, 95, 3, 57, 56});
    for (int i = 0; i < 16384; ++i)
        m.run(i);
    EXPECT_EQ(w.data.size(), 16384u);
    EXPECT_EQ(w.writes, 1);
    EXPECT_EQ(m.outputCount, 0);
    EXPECT_EQ(m.b, 1u);
    EXPECT_EQ(m.c, 2u);
    EXPECT_EQ(m.d, 3u);
    EXPECT_EQ(m.a, 16383u);
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(static_cast<unsigned char>(w.data[i]), i & 255);
}

INSTANTIATE_TEST_SUITE_P(Forms, TesklRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Generated" : "Interpreted"; });

} // namespace
