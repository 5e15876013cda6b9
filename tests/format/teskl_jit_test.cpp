// The generated code against the interpreter, which is the reference.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "format/libtesk.h"
#include "tests/format/archive_fixtures.h"
#include "tests/format/byte_streams.h"
#include "tests/format/teskl_programs.h"
#include "tests/support/run_program.h"

namespace {

using namespace formattest;
using libtesk::TesklMachine;

// Size of the code the machine's loaded program needs.
int codeSizeOf(TesklMachine& m)
{
    m.releaseCode();
    return m.compileToX86();
}

bool containsBytes(const TesklMachine& m, std::initializer_list<int> pattern)
{
    const std::string needle = bytes(pattern);
    const std::string code(reinterpret_cast<const char*>(m.code), m.codeSize);
    return code.find(needle) != std::string::npos;
}

TEST(TesklJit, DeadInstructionsEmitNothing)
{
    TesklMachine m;
    load(m, programHeader(bytes({56})));
    const int haltOnly = codeSizeOf(m);
    load(m, programHeader(bytes({56, 1, 2, 3, 71, 9})));
    EXPECT_EQ(codeSizeOf(m), haltOnly);
    m.run(7);
    EXPECT_EQ(m.a, 7u);
    load(m, programHeader(bytes({1, 56})));
    EXPECT_GT(codeSizeOf(m), haltOnly);
}

TEST(TesklJit, ComparisonFeedsTheJumpDirectly)
{
    auto hasSete = [&](TesklMachine& m) {
        return containsBytes(m, {0x0F, 0x94, 0xC3});
    };
    // a== 5, jt +1, a++, halt: f is never read again.
    TesklMachine m;
    load(m, programHeader(bytes({223, 5, 39, 1, 1, 56})));
    m.run(5);
    EXPECT_EQ(m.a, 5u);
    m.run(6);
    EXPECT_EQ(m.a, 7u);
    EXPECT_FALSE(hasSete(m));
    EXPECT_FALSE(containsBytes(m, {0x84, 0xDB})); // no test bl, bl
    // A later jf reads f: the set is emitted, the first jump still fused.
    load(m, programHeader(bytes({223, 5, 39, 1, 1, 47, 1, 1, 56})));
    m.run(5);
    EXPECT_EQ(m.a, 6u);
    EXPECT_EQ(m.f, 1);
    m.run(6);
    EXPECT_EQ(m.a, 7u);
    EXPECT_TRUE(hasSete(m));
    EXPECT_TRUE(containsBytes(m, {0x84, 0xDB})); // the jf tests bl
}

TEST(TesklJit, JumpReachedOtherThanFromItsComparisonKeepsTheFlag)
{
    const std::string programs[] = {
        // jmp +2 at 0 enters the jt at 4 directly, past the a== 5 at 2.
        bytes({63, 2, 223, 5, 39, 1, 1, 56}),
        // jt +1 at 0 enters the operand of a== 1 at 2, which is a++ and
        // falls through into the jt at 4 with the processor flags of inc.
        bytes({39, 1, 223, 1, 39, 1, 1, 56}),
    };
    for (const std::string& code : programs) {
        // Both ways into the jump, with f from before the run: the jump must
        // test f, not stale processor flags.
        TesklMachine interpreted, generated;
        interpreted.setCodeGeneration(false);
        load(interpreted, programHeader(code));
        load(generated, programHeader(code));
        for (uint32_t f : {0u, 1u}) {
            for (int input : {0, 1, 3, 5}) {
                interpreted.f = generated.f = f;
                interpreted.run(input);
                generated.run(input);
                EXPECT_EQ(interpreted.a, generated.a) << "f " << f << ", input " << input;
            }
        }
        EXPECT_TRUE(containsBytes(generated, {0x84, 0xDB}));
    }
}

TEST(TesklJit, JumpIntoAnOperandByte)
{
    // jt +1 at 0 enters the operand of a= 1 at 2, which is a++.
    TesklMachine interpreted, generated;
    interpreted.setCodeGeneration(false);
    const std::string header = programHeader(bytes({39, 1, 71, 1, 56}));
    load(interpreted, header);
    load(generated, header);
    for (int f : {0, 1}) {
        interpreted.f = generated.f = f;
        interpreted.run(10);
        generated.run(10);
        EXPECT_EQ(generated.a, f ? 11u : 1u);
        EXPECT_EQ(interpreted.a, generated.a);
    }
}

std::string errorOfRun(TesklMachine& m)
{
    try {
        m.run(0);
    } catch (const libtesk::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(TesklJit, EmptyOrUndefinedProgramsFail)
{
    TesklMachine m;
    // Never initialised: nothing to run on.
    EXPECT_EQ(errorOfRun(m), "TESKL execution error");
    m.initMemory(2, 2);
    EXPECT_EQ(errorOfRun(m), "Bad TESKL opcode");
    load(m, programHeader(bytes({5})));
    EXPECT_EQ(errorOfRun(m), "Bad TESKL opcode");
}

TEST(TesklJit, ResizedMemoriesAreNeverReachedThroughOldCode)
{
    TesklMachine m;
    // *d=a with d = 5: H[5 & mask].
    load(m, programHeader(bytes({95, 5, 112, 56}), 1, 1));
    m.run(7);
    EXPECT_EQ(m.H[1], 7u);
    m.initMemory(4, 4);
    m.run(9);
    EXPECT_EQ(m.H[5], 9u);
}

class FailingWriter : public libtesk::Writer {
public:
    void put(int) override { libtesk::reportError("disk full"); }
    void write(const char*, int) override { libtesk::reportError("disk full"); }
};

TEST(TesklJit, ErrorInAFlushReachesTheCaller)
{
    TesklMachine m;
    FailingWriter w;
    m.setOutput(&w);
    // b=1, c=2, then out five times a run.
    load(m, programHeader(bytes({79, 1, 87, 2, 57, 57, 57, 57, 57, 56})));
    int runs = 0;
    try {
        for (; runs < 10000; ++runs)
            m.run(runs);
        FAIL();
    } catch (const libtesk::Error& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_EQ(runs, 3276);
    EXPECT_EQ(m.outputCount, 0);
    // The machine stays usable once its output works again.
    StringWriter ok;
    m.setOutput(&ok);
    m.run(1);
    EXPECT_EQ(m.outputCount, 5);
}

// Code compiled for System V takes rsp to be 16-byte aligned at every call
// (SSE spills, the unwinder): the flush called from generated code, and all
// that it calls, see the stack as the ABI has it.
class AlignmentProbe : public libtesk::Writer {
public:
    void put(int) override {}
    [[gnu::noinline]] void write(const char*, int) override
    {
        alignas(16) volatile char probe[16] = {};
        misaligned = misaligned || (reinterpret_cast<uintptr_t>(&probe[0]) & 15) != 0;
        ++writes;
    }
    bool misaligned = false;
    int writes = 0;
};

TEST(TesklJit, FlushSeesAnAlignedStack)
{
    TesklMachine m;
    AlignmentProbe probe;
    m.setOutput(&probe);
    load(m, programHeader(bytes({57, 56})));
    for (int i = 0; i < 2 * TesklMachine::kOutputBufferSize; ++i)
        m.run(i);
    EXPECT_EQ(probe.writes, 2);
    EXPECT_FALSE(probe.misaligned);
}

TEST(TesklJit, CodeIsReleasedWithEachNewHeader)
{
    TesklMachine m;
    load(m, programHeader(bytes({1, 56})));
    m.run(0);
    EXPECT_NE(m.code, nullptr);
    load(m, programHeader(bytes({2, 56})));
    EXPECT_EQ(m.code, nullptr);
    EXPECT_EQ(m.codeSize, 0);
    m.run(5);
    EXPECT_EQ(m.a, 4u);
    m.clear();
    EXPECT_EQ(m.code, nullptr);
}

// Random programs from defined opcodes, with jumps anywhere nearby.
std::string randomProgram(std::mt19937& rng)
{
    std::vector<int> defined;
    for (int op = 1; op < 256; ++op) {
        const bool undefined = (op < 64 && ((op & 7) == 5 || (op & 7) == 6 || op == 58 || op == 61 || op == 62)) ||
                               (op >= 120 && op < 128) || (op >= 240 && op < 255);
        if (!undefined && op != 56)
            defined.push_back(op);
    }
    const int length = 1 + static_cast<int>(rng() % 60);
    std::string code;
    while (static_cast<int>(code.size()) < length) {
        const uint32_t pick = rng() % 100;
        int op;
        if (pick < 8)
            op = 56;
        else if (pick < 18)
            op = (pick & 1) ? 39 : 47;
        else if (pick < 21)
            op = 63;
        else if (pick < 23)
            op = 255;
        else if (pick < 24)
            op = static_cast<int>(rng() % 256); // possibly undefined
        else
            op = defined[rng() % defined.size()];
        code += static_cast<char>(op);
        if (op == 39 || op == 47 || op == 63)
            code += static_cast<char>(static_cast<int>(rng() % 48) - 12);
        else if (op == 255) {
            code += static_cast<char>(rng() % (length + 4));
            code += '\0';
        } else if ((op & 7) == 7 && op < 240)
            code += static_cast<char>(rng() % 256);
    }
    return code + static_cast<char>(56);
}

// One run of the reference with a step limit; false when it did not end.
bool interpretBounded(TesklMachine& m, int input, bool& failed)
{
    failed = false;
    m.a = static_cast<uint32_t>(input);
    m.pc = m.codeBegin;
    try {
        for (int steps = 0; steps < 20000; ++steps)
            if (!m.executeOne())
                return true;
    } catch (const libtesk::Error&) {
        failed = true;
        return true;
    }
    return false;
}

::testing::AssertionResult sameState(const TesklMachine& x, const TesklMachine& y)
{
    // f is not compared: where a fused comparison leaves out its set, f is
    // dead on every path, and only the machine's copy of it differs.
    if (x.a != y.a || x.b != y.b || x.c != y.c || x.d != y.d)
        return ::testing::AssertionFailure() << "registers differ: a " << x.a << "/" << y.a << " b " << x.b << "/"
                                             << y.b << " c " << x.c << "/" << y.c << " d " << x.d << "/" << y.d;
    if (std::memcmp(x.M.begin(), y.M.begin(), x.M.size()) != 0)
        return ::testing::AssertionFailure() << "M differs";
    if (std::memcmp(x.H.begin(), y.H.begin(), 4 * x.H.size()) != 0)
        return ::testing::AssertionFailure() << "H differs";
    if (std::memcmp(x.R.begin(), y.R.begin(), 4 * x.R.size()) != 0)
        return ::testing::AssertionFailure() << "R differs";
    if (x.outputCount != y.outputCount ||
        std::memcmp(x.outputBuffer.begin(), y.outputBuffer.begin(), x.outputCount) != 0)
        return ::testing::AssertionFailure() << "output differs";
    return ::testing::AssertionSuccess();
}

TEST(TesklJitLockstep, RandomProgramsAgreeWithTheInterpreter)
{
    std::mt19937 rng(20261231);
    int programs = 0, runs = 0;
    for (int p = 0; p < 4000; ++p) {
        const std::string code = randomProgram(rng);
        const int hbits = static_cast<int>(rng() % 4), mbits = static_cast<int>(rng() % 4);
        TesklMachine interpreted, generated;
        interpreted.setCodeGeneration(false);
        load(interpreted, programHeader(code, hbits, mbits));
        load(generated, programHeader(code, hbits, mbits));
        bool agreed = true;
        for (int r = 0; r < 12 && agreed; ++r) {
            const int input = static_cast<int>(rng() % 300) - 20;
            bool failed;
            if (!interpretBounded(interpreted, input, failed))
                break; // loops for ever on this input: not comparable
            bool generatedFailed = false;
            try {
                generated.run(input);
            } catch (const libtesk::Error& e) {
                generatedFailed = true;
                EXPECT_STREQ(e.what(), "Bad TESKL opcode");
            }
            EXPECT_EQ(failed, generatedFailed) << "program " << p << " run " << r;
            const auto same = sameState(interpreted, generated);
            EXPECT_TRUE(same) << "program " << p << " run " << r;
            agreed = same && failed == generatedFailed;
            ++runs;
            if (failed)
                break;
        }
        ++programs;
        if (!agreed)
            break;
    }
    EXPECT_EQ(programs, 4000);
    EXPECT_GT(runs, 10000);
    RecordProperty("lockstep_runs", runs);
}

TEST(TesklJitLockstep, BuiltInHcompProgramsAgreeByteForByte)
{
    const std::string text = suite::pseudoText(20000, 6);
    for (int level = 1; level <= 3; ++level) {
        TesklMachine interpreted, generated;
        interpreted.setCodeGeneration(false);
        load(interpreted, levelHeader(level));
        load(generated, levelHeader(level));
        for (size_t i = 0; i < text.size(); ++i) {
            const int c = static_cast<unsigned char>(text[i]);
            interpreted.run(c);
            generated.run(c);
            ASSERT_TRUE(sameState(interpreted, generated)) << "level " << level << " byte " << i;
        }
    }
}

// Once the code runs, its block is executable and read-only: translating
// again must not write there, and the machine runs on unchanged.
TEST(TesklJitLockstep, TranslatingAgainWhileTheCodeIsInUse)
{
    const std::string text = suite::pseudoText(3000, 9);
    TesklMachine interpreted, generated;
    interpreted.setCodeGeneration(false);
    load(interpreted, levelHeader(3));
    load(generated, levelHeader(3));
    TesklMachine sizing;
    load(sizing, levelHeader(3));
    const int size = codeSizeOf(sizing);
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        interpreted.run(c);
        generated.run(c);
        ASSERT_TRUE(sameState(interpreted, generated)) << "byte " << i;
        if (i == 10 || i == 11 || i == 2000) {
            const uint8_t* before = generated.code;
            ASSERT_NE(before, nullptr);
            EXPECT_EQ(generated.compileToX86(), size) << "byte " << i;
            EXPECT_EQ(generated.codeSize, size);
            EXPECT_NE(generated.code, nullptr);
        }
    }
}

// The emitting pass must write nothing beyond the size the counting pass
// gave: the code ends right at a page that cannot be touched.
TEST(TesklJit, EmittingStaysInsideTheCountedSize)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::mt19937 rng(7);
    std::vector<std::string> headers = {levelHeader(1), levelHeader(2), levelHeader(3)};
    for (int i = 0; i < 200; ++i)
        headers.push_back(programHeader(randomProgram(rng), 2, 2));
    for (const std::string& header : headers) {
        TesklMachine m;
        load(m, header);
        const int size = m.compileToX86();
        const size_t span = (static_cast<size_t>(size) + page - 1) / page * page;
        void* area = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(area, MAP_FAILED);
        ASSERT_EQ(mprotect(static_cast<char*>(area) + span, page, PROT_NONE), 0);
        m.code = static_cast<uint8_t*>(area) + span - size;
        m.codeSize = size;
        EXPECT_EQ(m.compileToX86(), size);
        m.code = nullptr;
        m.codeSize = 0;
        munmap(area, span + page);
    }
}

TEST(TesklJitArchives, GeneratedAndReferenceFormsWriteTheSameBytes)
{
    const std::string text = suite::pseudoText(6000, 12);
    const std::string pcomp = bytes({239, 255, 39, 1, 57, 56, 0});
    for (int level = 1; level <= 3; ++level) {
        std::string archives[2];
        for (int generate = 0; generate < 2; ++generate) {
            StringWriter out;
            libtesk::Compressor c;
            c.machine.setCodeGeneration(generate);
            c.encoder.predictor.setCodeGeneration(generate);
            c.setOutput(&out);
            c.writeLocatorTag();
            c.beginBlock(levelHeader(level).data());
            c.beginSegment("t", "");
            c.writePostHeader(pcomp.data(), static_cast<int>(pcomp.size()));
            StringReader in(text);
            c.setInput(&in);
            c.compressBytes(-1);
            c.finishSegment(sha1Of(text).data());
            c.finishBlock();
            archives[generate] = out.data;
        }
        ASSERT_TRUE(archives[0] == archives[1]) << "level " << level;
        // Each form reads what the other wrote.
        for (int generate = 0; generate < 2; ++generate) {
            StringReader in(archives[1 - generate]);
            StringWriter out;
            libtesk::Decompressor d;
            d.machine.setCodeGeneration(generate);
            d.decoder.predictor.setCodeGeneration(generate);
            d.postProcessor.machine.setCodeGeneration(generate);
            d.setInput(&in);
            d.setOutput(&out);
            ASSERT_TRUE(d.seekBlock());
            ASSERT_TRUE(d.readSegmentName());
            d.readSegmentComment();
            d.decompressBytes(-1);
            d.readSegmentTrailer();
            EXPECT_TRUE(out.data == text) << "level " << level << ", generated " << generate;
        }
    }
}

} // namespace
