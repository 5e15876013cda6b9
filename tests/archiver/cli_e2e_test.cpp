// tesk's command line, models and the r/t commands, run as a user runs them.
#include "tesk_e2e_support.h"

namespace {

using tesk_test::tesk;

// Covers no command, an unknown option, a command of two letters, a command short of words, a
// refused model number, and -b with no number or a huge one. Each must exit with 1 and keep the
// usage on stderr, so redirected output stays empty.
TEST(TeskCommandLine, WordsThatDoNotFitPrintTheUsage)
{
    suite::TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {}, {"-x", "l"}, {"lx", "arc"}, {"a", "arc"}, {"-m5", "c", "arc"}, {"-b", "l"}, {"-b1e300", "c", "arc"},
    };
    for (const auto& args : cases) {
        const suite::RunResult r = tesk(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("\nUsage: tesk [-options] command     Commands [optional arguments...]\n"),
                  std::string::npos);
        EXPECT_NE(r.err.find("  x arc [dir\\ | output [file]]     Extract\n"), std::string::npos);
        EXPECT_NE(r.err.find("  -tN            Work on N blocks at once (default -t4 cores detected)\n"),
                  std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

// The first two values of both arrays are a length, low byte first, that leaves out those two
// bytes: 21,0 for 23 bytes and -101,0 for 157, since -101 is byte 155 printed as a signed char.
TEST(TeskCommandLine, ListsTheBuiltInModelAsArrays)
{
    suite::TempDir dir;
    const suite::RunResult r = tesk(dir, {"l"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string hcomp = "char hcomp[23]={\n  21,0,1,0,27,27,1,3,7,0,-38,80,47,3,9,63,\n  1,12,65,52,60,56,0};\n";
    // This has to stop the test on a mismatch: the substr below throws when the output is shorter
    // than hcomp.
    ASSERT_EQ(r.out.substr(0, hcomp.size()), hcomp);
    const std::string pcomp = r.out.substr(hcomp.size());
    const std::string first = "char pcomp[157]={\n  -101,0,1,0,27,27,0,0,-17,-1,39,48,80,67,-33,0,\n";
    const std::string last = ",75,68,57,63,-11,56,0};\n";
    EXPECT_EQ(pcomp.substr(0, first.size()), first);
    EXPECT_EQ(pcomp.substr(pcomp.size() - last.size()), last);
    EXPECT_EQ(tesk_test::countLines(pcomp, "  "), 10); // 157 bytes: nine full rows of 16 and a tail

    const suite::RunResult m3 = tesk(dir, {"-m3", "l"});
    EXPECT_EQ(m3.out.substr(0, 19), "char hcomp[71]={\n  ");
    // A model without a pcomp program prints no second array at all, rather than an empty one.
    EXPECT_EQ(m3.out.find("pcomp"), std::string::npos);
}

// Size 0, solid and 999 million are all lowered to 268435199 bytes for model 2. That is a notice
// on stderr, not an error, so the exit code stays 0. Model 3 has no such cap and takes -b0
// silently.
TEST(TeskCommandLine, BwtModelsTellWhenTheyCapTheBlockSize)
{
    suite::TempDir dir;
    for (const char* option : {"-b0", "-bs", "-b999"}) {
        const suite::RunResult r = tesk(dir, {option, "-m2", "l"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "Setting max block size for -m1 or -m2 to -b268.435199\n") << option;
    }
    EXPECT_EQ(tesk(dir, {"-b0", "-m3", "l"}).err, "");
}

// The extension is added unless the name already ends in exactly .tesk, case included. None of
// these archives exists, but the name is printed before the failure, so only the start of stderr
// is compared.
TEST(TeskCommandLine, ArchiveNamesGetTheirExtension)
{
    suite::TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"a.tesk", "Archive: a.tesk\n"}, {"b.TESK", "Archive: b.TESK.tesk\n"}, {"abc", "Archive: abc.tesk\n"},
        {".tesk", "Archive: .tesk\n"}, {"tesk", "Archive: tesk.tesk\n"},
    };
    for (const auto& [name, line] : cases) {
        const suite::RunResult r = tesk(dir, {"l", name});
        EXPECT_EQ(r.exitCode, 1) << name; // missing archive
        EXPECT_EQ(r.err.substr(0, std::string(line).size()), line);
    }
}

// The text after -m names a file, and .cfg is added unless the name already ends that way in lower
// case: -mm and -mm.cfg both read m.cfg, while -mM.CFG looks for M.CFG.cfg.
TEST(TeskConfig, FileNamesAndErrors)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("m.cfg"), "comp 0 0 0 0 0 hcomp halt post 0 end");
    suite::writeFile(dir.file("bad.cfg"), "comp 0 0 0 0 0 hcomp endif end");
    suite::writeFile(dir.file("syntax.cfg"), "comp 0 0 0 0 0 hcomp nonsense end");
    // The bytes are length 8, four sizes of 0, a count of no components, a 0 closing their list,
    // 56 for halt and a closing 0. With post 0 no pcomp array follows.
    EXPECT_EQ(tesk(dir, {"-mm", "l"}).out, "char hcomp[10]={\n  8,0,0,0,0,0,0,0,56,0};\n");
    EXPECT_EQ(tesk(dir, {"-mm.cfg", "l"}).exitCode, 0);
    const suite::RunResult upper = tesk(dir, {"-mM.CFG", "l"});
    EXPECT_EQ(upper.exitCode, 1);
    EXPECT_NE(upper.err.find("M.CFG.cfg: "), std::string::npos);
    const suite::RunResult bad = tesk(dir, {"-mbad", "l"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "tesk error: stack empty\nError in bad\n");
    const suite::RunResult syntax = tesk(dir, {"-msyntax,3", "c", "arc", "m.cfg"});
    EXPECT_EQ(syntax.exitCode, 1);
    EXPECT_EQ(syntax.err, "\nConfiguration file error at nonsense\n");
    EXPECT_FALSE(suite::fileExists(dir.file("arc.tesk")));
}

// The amount added is $1, the first argument after the comma in -minc,1, or 0 when none is given.
// The a> 255 test skips the closing call with -1, which would otherwise write one byte too many.
// The third and fourth comp numbers size pcomp's H and M as powers of two: 0 and 3 give 1 and 8.
const char* const kIncrement =
    "(adds one to every byte)\n"
    "comp 0 0 0 3 0\n"
    "hcomp halt\n"
    "pcomp ;\n"
    "  a> 255 ifnot a+= $1 out endif halt\n"
    "end\n";

TEST(TeskDebugCommands, RunFiltersAFile)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("inc.cfg"), kIncrement);
    const std::string input = suite::pseudoRandomBytes(40000, 3); // longer than the output buffer
    suite::writeFile(dir.file("in"), input);
    const suite::RunResult r = tesk(dir, {"-minc,1", "r", "in", "out"});
    EXPECT_EQ(r.exitCode, 0);
    std::string expected = input;
    // The cast wraps just as the program's output does: 255 + 1 is 256, and only its low byte, 0,
    // is written.
    for (char& c : expected)
        c = static_cast<char>(c + 1);
    EXPECT_EQ(suite::readFile(dir.file("out")), expected);

    suite::RunOptions o;
    o.args = {"-minc,2", "r"};
    o.workDir = dir.path();
    o.stdinData = "abc";
    const suite::RunResult piped = suite::runProgram("tesk", o);
    EXPECT_EQ(piped.out, "cde");

    // -h runs hcomp (here only halt) on every byte and never with -1
    EXPECT_EQ(tesk(dir, {"-minc", "-h", "r", "in", "out2"}).exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file("out2")), "");
    EXPECT_EQ(tesk(dir, {"-minc", "r", "missing"}).exitCode, 1);
}

// Each argument of t is one run on that value, traced in decimal, or in hexadecimal with an x
// prefix. x41 is 65 again, hence 00000042 after the add. Without arguments nothing runs.
TEST(TeskDebugCommands, TraceInDecimalAndHex)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("inc.cfg"), kIncrement);
    const suite::RunResult r = tesk(dir, {"-minc,1", "t", "65", "x41"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string header =
        "\n  pc   opcode  f      a          b      *b      c      *c      d         *d\n"
        "----- -------- - ---------- ---------- --- ---------- --- ---------- ----------\n";
    // The first row is the state on entry; later rows show the registers after their instruction.
    // 65 is not above 255, so f stays 0 and jt 3 falls through. If taken, it would jump from 4,
    // the address after it, to halt at 7.
    const std::string decimal =
        header +
        "               0         65          0   0          0   0          0          0\n"
        "    0 a> 255   0         65          0   0          0   0          0          0\n"
        "    2 jt 3     0         65          0   0          0   0          0          0\n"
        "    4 a+= 1    0         66          0   0          0   0          0          0\n"
        "    6 out      0         66          0   0          0   0          0          0\n"
        "    7 halt    \n\nR (size 256) = (rows of all 0 omitted)\n"
        "\nH (size 1) = (rows of all 0 omitted)\n"
        "\nM (size 8) = (rows of all 0 omitted)\n\n\n";
    ASSERT_EQ(r.out.substr(0, decimal.size()), decimal);
    EXPECT_NE(r.out.find("    4 a+= 1    0   00000042   00000000  00   00000000  00   00000000   00000000\n"),
              std::string::npos);
    EXPECT_EQ(tesk(dir, {"-minc", "t"}).out, "");
}

TEST(TeskDebugCommands, TraceDumpsWhatTheMachineKeeps)
{
    suite::TempDir dir;
    // Registers b and d survive between runs, as M, H and R do. The run with 7 sets M[0], R[5] and
    // H[1] and leaves b and d at 1. The run with 0x1ff therefore writes M[1], R[5] and H[2], and
    // M, holding bytes, keeps only FF.
    suite::writeFile(dir.file("keep.cfg"),
                     "comp 0 0 2 4 0 hcomp halt pcomp ; *b=a b++ r=a 5 d++ *d=a halt end");
    const suite::RunResult r = tesk(dir, {"-mkeep", "t", "7", "x1ff"});
    EXPECT_EQ(r.exitCode, 0);
    // the second run sees what the first left: M[0] = 7, and R and H rows
    EXPECT_NE(r.out.find("         4:          0          7          0          0\n"), std::string::npos);
    EXPECT_NE(r.out.find("       4: 00000000 000001FF 00000000 00000000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       0: 00000000 00000007 000001FF 00000000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       0: 07 FF 00 00  00 00 00 00  00 00 00 00  00 00 00 00 \n"), std::string::npos)
        << r.out;
}

TEST(TeskDebugCommands, NeedAConfigurationFile)
{
    suite::TempDir dir;
    // The word error is opcode 0, which compiles but fails when executed, and post 0 leaves the
    // file without a pcomp program.
    suite::writeFile(dir.file("nop.cfg"), "comp 0 0 0 0 0 hcomp error halt post 0 end");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"t"}, {"-m3", "t"}, {"r"}, {"-m1", "r"}}) {
        const suite::RunResult r = tesk(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Use -m to specify a config file\n");
    }
    const suite::RunResult noPcomp = tesk(dir, {"-mnop", "t", "1"});
    EXPECT_EQ(noPcomp.exitCode, 1);
    EXPECT_EQ(noPcomp.err, "No PCOMP section, use -h to run HCOMP\n");
    const suite::RunResult failing = tesk(dir, {"-mnop", "-h", "t", "1"});
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_EQ(failing.err, "tesk error: TESKL execution error\nRun error: TESKL execution error\n");
    // the generated code fails on the undefined opcode: one message, and
    // no word about standard output, to which nothing was written
    suite::writeFile(dir.file("in"), "abc");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-mnop", "-h", "r", "in"},
                                                 {"-mnop", "-h", "r", "in", "out"}}) {
        SCOPED_TRACE(args.size());
        const suite::RunResult r = tesk(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tesk error: Bad TESKL opcode\nRun error: Bad TESKL opcode\n");
    }
    EXPECT_FALSE(suite::fileExists(dir.file("out")));
}

} // namespace
