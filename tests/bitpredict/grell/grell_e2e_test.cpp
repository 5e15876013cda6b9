/*
 * Runs the built grell program in temporary directories and judges it by exit code, printed text
 * and the files it leaves. Round trips cover both modes and many block sizes; hand-written, cut,
 * extended and flipped streams check how damage is reported. The file tests then look at what
 * happens to the output when a run fails or finishes, with links, devices, FIFOs, size limits and
 * a lost standard output. Names passed to the program are relative to the temporary directory, and
 * tests often reuse the same names, so the order of runs within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/bitpredict/grell/grell_stream_writer.h"
#include "tests/bitpredict/common/capped_run.h"
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

namespace {

using suite::RunResult;

// Arguments, working directory and standard input are set here and override whatever the caller
// put in the options; the other options, such as the environment, pass through.
RunResult runGrell(const suite::TempDir& dir, std::vector<std::string> args, suite::RunOptions o = {})
{
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    return suite::runProgram("grell", o);
}

// The bytes depend on how the program was built, so this sample suits round trips and comparisons
// between modes but not fixed expected sizes.
std::string binaryFixture()
{
    // The program itself: real machine code, tables and strings.
    std::string bytes = suite::readFile(suite::programPath("grell"));
    return bytes.substr(0, std::min<size_t>(bytes.size(), 60000));
}

// The unit has ten bytes, so a size divisible by 10 gives an exactly periodic string whose
// rotations tie. Blocks of 1000 keep that property, while blocks of 4096 cut through a unit.
std::string periodic(size_t size)
{
    std::string unit = "abcabd0123";
    std::string s;
    while (s.size() < size) s += unit;
    return s.substr(0, size);
}

struct Sample {
    const char* name;
    std::string data;
};

// Random stretches repeated with a byte changed now and then: rotations
// that agree for thousands of bytes.
std::string nearRepeats(size_t size)
{
    const std::string unit = suite::pseudoRandomBytes(4000, 3);
    std::string s;
    while (s.size() < size) s += unit;
    s.resize(size);
    // Flips the lowest bit at 999, 15999, 30999 and so on, which leaves several untouched copies
    // of the 4000-byte unit between changes.
    for (size_t at = 999; at < size; at += 15000) s[at] = char(s[at] ^ 1);
    return s;
}

std::vector<Sample> samples()
{
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"random", suite::pseudoRandomBytes(40000, 1)},
        {"text", suite::pseudoText(80000, 2)},
        {"binary", binaryFixture()},
        {"periodic", periodic(50000)},
        {"zeros", std::string(70000, '\0')},
        {"near repeats", nearRepeats(90000)},
    };
}

// Builds the expected progress text with the same padded number fields as the program, so a change
// of field width shows up as a mismatch.
std::string progress(const char* format, int a, int b)
{
    char line[80];
    snprintf(line, sizeof line, format, a, b);
    return line;
}

// The closing line starts with a carriage return and lands on top of the last progress line; these
// spaces cover what is left of it.
const std::string kEndLine = "                  \n";

} // namespace

// Too few arguments print the help and still exit with 0. The first list element spells out its
// type because the loop's element type cannot be deduced from bare braces.
TEST(GrellCommandLine, UsageWithFewerThanThreeArguments)
{
    suite::TempDir dir;
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"c"}, {"c", "in"}}) {
        RunResult r = runGrell(dir, args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("To compress/decompress a file: grell command input output\n\nCommands:\n"
                             "c = compress (default),  d = decompress.\n"),
                  std::string::npos);
        EXPECT_NE(r.out.find("bN, kN, mN = use block size N bytes, KiB, MiB, default = m4 (compression only).\n"),
                  std::string::npos);
        EXPECT_TRUE(r.out.ends_with("mode.\n"));
    }
}

// The words reach a size below 1 in different ways: a plain 0, a wrap to 0 (m4096) or to a
// negative value (m2048), a minus sign, or no digits at all. "db0" shows that the check also
// applies when decompressing. It has to come before the output is created.
TEST(GrellCommandLine, BadBlockSizes)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), "data");
    for (const char* word : {"b0", "db0", "m4096", "m2048", "k-1", "bq"}) {
        RunResult r = runGrell(dir, {word, "in", "out"});
        EXPECT_EQ(r.exitCode, 1) << word;
        EXPECT_EQ(r.out, "Block size must be at least 1\n") << word;
        EXPECT_FALSE(suite::fileExists(dir.file("out"))) << word;
    }
    // One above the largest size accepted, which is itself 72 below the largest 32-bit signed
    // value.
    RunResult r = runGrell(dir, {"b2147483576", "in", "out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Block size must be at most 2147483575\n");
}

TEST(GrellRoundTrip, EverySampleBothModesByteForByte)
{
    suite::TempDir dir;
    for (const Sample& s : samples()) {
        suite::writeFile(dir.file("in"), s.data);
        std::string slowCoded;
        // Each slow word is followed by its fast twin, which must write the
        // very same stream.
        for (const char* word : {"cq", "cfq", "cqk4", "cfqk4", "cqb1000", "cfqb1000"}) {
            ASSERT_EQ(runGrell(dir, {word, "in", "coded"}).exitCode, 0) << s.name << " " << word;
            const std::string coded = suite::readFile(dir.file("coded"));
            // The second letter tells the modes apart. A slow run stores its stream here and the
            // fast run right after it is compared with that, so the words have to stay in pairs.
            if (word[1] != 'f') slowCoded = coded;
            else
                EXPECT_EQ(coded, slowCoded) << s.name << " " << word << ": modes differ";
            for (const char* back : {"dq", "dfq"}) {
                ASSERT_EQ(runGrell(dir, {back, "coded", "out"}).exitCode, 0) << s.name << " " << word << " " << back;
                ASSERT_EQ(suite::readFile(dir.file("out")), s.data) << s.name << " " << word << " " << back;
            }
        }
    }
}

TEST(GrellRoundTrip, TinyAndLargestBlockSizes)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(300, 9);
    suite::writeFile(dir.file("in"), data);
    // For 300 bytes, b1 gives 300 blocks of one byte, and b71, b72 and b73 end in short blocks of
    // 16, 12 and 8. The two huge sizes hold everything in one block; m2047 is 2146435072 bytes,
    // still below the limit.
    for (const char* word : {"cqb1", "cfqb1", "cqb2", "cqb71", "cqb72", "cqb73", "cqb2147483575", "cfqm2047"}) {
        ASSERT_EQ(runGrell(dir, {word, "in", "coded"}).exitCode, 0) << word;
        ASSERT_EQ(runGrell(dir, {"dq", "coded", "out"}).exitCode, 0) << word;
        ASSERT_EQ(suite::readFile(dir.file("out")), data) << word;
    }
}

// The 200000 bytes make three blocks of 65536 and one of 3392. The first sorting line ends at
// 4096, one sixteenth of a block, and the merging line looked for belongs to the second block.
TEST(GrellReport, LinesOfACompressionAndADecompression)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(200000, 3));
    RunResult c = runGrell(dir, {"k64", "in", "coded"});
    ASSERT_EQ(c.exitCode, 0);
    EXPECT_TRUE(c.out.starts_with("Compressing in to coded in slow mode, block size = 65536\n"
                                  "writing header at          0          \r"
                                  "sorting               0 to       4096  \r"))
        << c.out.substr(0, 200);
    EXPECT_NE(c.out.find(progress("merging      %10d to %10d  \r", 65536, 131072)), std::string::npos);
    const long codedSize = long(suite::readFile(dir.file("coded")).size());
    // The elapsed time differs between runs, so the closing line is checked in two pieces, up to
    // the time and from " sec" on. The search goes backwards because this line comes last.
    const std::string tail = "\r200000 -> " + std::to_string(codedSize) + " in ";
    const size_t at = c.out.rfind(tail);
    ASSERT_NE(at, std::string::npos) << c.out.substr(c.out.size() - 100);
    EXPECT_TRUE(c.out.ends_with(" sec" + kEndLine));

    // In fast mode the line for the first block is expected twice in a row before the report moves
    // on.
    RunResult d = runGrell(dir, {"df", "coded", "out"});
    ASSERT_EQ(d.exitCode, 0);
    EXPECT_TRUE(d.out.starts_with(std::string("Decompressing coded to out in fast mode\nblock size = 65536\n")
                                  + progress("unsorting    %10d to %10d  \r", 0, 65536)
                                  + progress("unsorting    %10d to %10d  \r", 0, 65536)))
        << d.out.substr(0, 200);
    EXPECT_NE(d.out.find("\r" + std::to_string(codedSize) + " -> 200000 in "), std::string::npos);

    RunResult ds = runGrell(dir, {"d", "coded", "out"});
    ASSERT_EQ(ds.exitCode, 0);
    EXPECT_NE(ds.out.find(progress("unsorting    %10d to %10d  \r", 65536, 131072)), std::string::npos);
}

TEST(GrellReport, QuietPrintsNothing)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(150000, 4));
    for (const char* word : {"qcm1", "qfk8"}) {
        RunResult c = runGrell(dir, {word, "in", "coded"});
        EXPECT_EQ(c.exitCode, 0);
        EXPECT_EQ(c.out, "");
        EXPECT_EQ(c.err, "");
    }
    // Decodes what the last run of the loop left in "coded", the stream of the fast word. The text
    // generator gives the same bytes for the same size and seed, so the input can be rebuilt for
    // the comparison.
    RunResult d = runGrell(dir, {"dq", "coded", "out"});
    EXPECT_EQ(d.exitCode, 0);
    EXPECT_EQ(d.out, "");
    EXPECT_EQ(suite::readFile(dir.file("out")), suite::pseudoText(150000, 4));
}

TEST(GrellReport, SizeLettersSetTheBlockSize)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(10000, 17));
    for (std::pair<const char*, const char*> c : {std::pair{"k4", "4096"}, {"b1000k2", "2048"}, {"m1", "1048576"}}) {
        RunResult r = runGrell(dir, {c.first, "in", "coded"});
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.starts_with(std::string("Compressing in to coded in slow mode, block size = ") + c.second + "\n"))
            << r.out.substr(0, 80);
        RunResult d = runGrell(dir, {"d", "coded", "out"});
        // The decoder prints the length of the first block, which is the smaller of block size and
        // input: 4096, 2048, and 10000 for m1. The comparison has to be numeric, since as text
        // "10000" sorts before "4096".
        const std::string first = std::min(std::string(c.second), std::string("10000"),
                                           [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); });
        EXPECT_TRUE(d.out.starts_with("Decompressing coded to out in slow mode\nblock size = " + first + "\n"))
            << d.out.substr(0, 80);
    }
}

TEST(GrellReport, DecompressionIgnoresTheSizeLetters)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(5000, 5);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(runGrell(dir, {"cqb1000", "in", "coded"}).exitCode, 0);
    // The last size letter asks for 3 bytes, yet the blocks hold 1000. The run can only succeed
    // and print 1000 if the size is taken from the stream.
    RunResult d = runGrell(dir, {"dk1m7b3", "coded", "out"});
    EXPECT_EQ(d.exitCode, 0);
    EXPECT_TRUE(d.out.starts_with("Decompressing coded to out in slow mode\nblock size = 1000\n"));
    EXPECT_EQ(suite::readFile(dir.file("out")), data);
}

TEST(GrellDamage, BlockLongerThanTheFirst)
{
    GrellStreamWriter w;
    w.put32(100);
    w.put32(0);
    w.putBytes(std::string(100, 'a'));
    // The first block sets the maximum for those that follow, so a length of 101 after 100 has to
    // be refused even though it is a plausible size in itself.
    w.put32(101);
    w.put32(0);
    w.putBytes(std::string(101, 'b'));
    w.put32(0);
    suite::TempDir dir;
    suite::writeFile(dir.file("coded"), w.finish());
    RunResult r = runGrell(dir, {"dq", "coded", "out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "file corrupted: block=101 max=100\n");
}

TEST(GrellDamage, PrimaryIndexAndLengthChecks)
{
    // The index has to lie in 0..n-1, so 5 is just too large for n = 5. Both words are read as
    // signed: 0xffffffff becomes -1 and 0xfffffffb becomes -5. The last length is positive but one
    // above the maximum.
    struct Case {
        uint32_t n, p;
        const char* message;
    } cases[] = {
        {5, 5, "file corrupted: p=5 n=5\n"},
        {5, 0xffffffffu, "file corrupted: p=-1 n=5\n"},
        {0xfffffffbu, 0, "file corrupted: p=0 n=-5\n"},
        {2147483576u, 0, "file corrupted: block=2147483576 max=2147483575\n"},
    };
    suite::TempDir dir;
    for (const Case& c : cases) {
        GrellStreamWriter w;
        w.put32(c.n);
        w.put32(c.p);
        w.putBytes("abcde");
        w.put32(0);
        suite::writeFile(dir.file("coded"), w.finish());
        RunResult r = runGrell(dir, {"dq", "coded", "out"});
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_EQ(r.out, c.message);
    }
}

TEST(GrellDamage, EveryTruncationIsReportedAsCorrupted)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(400, 6));
    ASSERT_EQ(runGrell(dir, {"cqb150", "in", "coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    // Runs over each length short of the whole stream, including 0, with odd lengths in slow mode
    // and even ones in fast mode. "out" is not removed between runs, so a single one that created
    // it would also fail the check for later lengths.
    for (size_t len = 0; len < coded.size(); ++len) {
        suite::writeFile(dir.file("cut"), coded.substr(0, len));
        const char* word = len % 2 ? "dq" : "dfq";
        RunResult r = runGrell(dir, {word, "cut", "out"});
        ASSERT_EQ(r.exitCode, 1) << "cut to " << len << " of " << coded.size();
        ASSERT_TRUE(r.out.starts_with("file corrupted: ")) << r.out;
        ASSERT_FALSE(suite::fileExists(dir.file("out"))) << "cut to " << len;
    }
}

// Bytes after a whole stream are named as such, whatever they are. They
// stand where the decoder reads 255s past a whole stream, so they can
// turn its end marker into a bogus block header: with one block, a last
// block far from the first and several blocks within the last bytes.
TEST(GrellDamage, DataAfterTheEndOfTheStream)
{
    suite::TempDir dir;
    for (const auto& [data, word] : {std::pair{std::string(), "cq"}, {suite::pseudoText(3000, 11), "cqk1"},
                                     {suite::pseudoText(3000, 11), "cqb100"}}) {
        suite::writeFile(dir.file("in"), data);
        ASSERT_EQ(runGrell(dir, {word, "in", "coded"}).exitCode, 0);
        const std::string coded = suite::readFile(dir.file("coded"));
        // Bytes of 255 equal what the decoder would read past the end anyway, so they do not
        // change the decoded data and have to be noticed by their presence alone. The zeros are
        // built with a count because a literal would end at the first one.
        for (const std::string& extra : {std::string("\xff"), std::string(2, '\0'), std::string("abc"),
                                         std::string(3, '\xff'), suite::pseudoRandomBytes(100, 12)}) {
            suite::writeFile(dir.file("longer"), coded + extra);
            for (const char* word : {"dq", "dfq"}) {
                RunResult r = runGrell(dir, {word, "longer", "out"});
                EXPECT_EQ(r.exitCode, 1) << extra.size() << " bytes after " << data.size();
                EXPECT_EQ(r.out, "file corrupted: data after the end of the stream\n");
                EXPECT_FALSE(suite::fileExists(dir.file("out")));
            }
        }
    }
}

TEST(GrellDamage, FlippedBytesNeverCrash)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(1500, 7));
    ASSERT_EQ(runGrell(dir, {"cqb500", "in", "coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    int rejected = 0;
    for (size_t at = 0; at < coded.size(); at += 3) {
        std::string bad = coded;
        // Positions advance by 3, and 3 shares no factor with 8, so the flipped bit runs through
        // all eight places: 0, 3, 6, 1, 4, 7, 2, 5. The parity of the position also alternates the
        // mode.
        bad[at] = char(bad[at] ^ (1 << (at % 8)));
        suite::writeFile(dir.file("bad"), bad);
        RunResult r = runGrell(dir, {at % 2 ? "dq" : "dfq", "bad", "out"});
        // No checksum exists, so some damage decodes to other bytes; what
        // is detected must be reported, never crash.
        ASSERT_TRUE(r.exitCode == 0 || (r.exitCode == 1 && r.out.starts_with("file corrupted: "))) << r.out;
        // The exit code is known to be 0 or 1 here, so the sum counts the rejected streams. At
        // least one is required, or the test would pass with a decoder that detects nothing.
        rejected += r.exitCode;
    }
    EXPECT_GT(rejected, 0);
}

// The errors go to standard error with the name as it was given, and for the missing input not
// even the opening report line may appear. A directory needs its own check because opening one for
// reading can succeed on Linux, with the error coming only at the first read.
TEST(GrellFiles, UnopenableInputAndOutput)
{
    suite::TempDir dir;
    RunResult r = runGrell(dir, {"c", "missing", "out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "missing: No such file or directory\n");
    EXPECT_EQ(r.out, "");

    suite::writeFile(dir.file("in"), "abc");
    r = runGrell(dir, {"c", "in", "no/such/dir/out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "no/such/dir/out: No such file or directory\n");

    std::filesystem::create_directory(dir.file("folder"));
    for (const char* word : {"c", "d"}) {
        r = runGrell(dir, {word, "folder", "out"});
        EXPECT_EQ(r.exitCode, 1) << word;
        EXPECT_EQ(r.err, "folder: Is a directory\n") << word;
    }
}

TEST(GrellFiles, OutputThatIsTheInputIsRefused)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(1000, 8);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(link(dir.file("in").c_str(), dir.file("alias").c_str()), 0);
    ASSERT_EQ(symlink("in", dir.file("link").c_str()), 0);
    // The same file is reached by its own name, another spelling of the path, a hard link and a
    // symbolic link. Comparing names would catch just the first, and opening any of them for
    // writing would cut the input to nothing.
    for (const char* out : {"in", "./in", "alias", "link"}) {
        RunResult r = runGrell(dir, {"c", "in", out});
        EXPECT_EQ(r.exitCode, 1) << out;
        EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
        EXPECT_EQ(suite::readFile(dir.file("in")), data);
    }
}

// Whatever the output name stands for, a run that fails leaves it as it
// was: no partial output, an old file untouched, a link, device or FIFO
// never removed, no temporary file left beside it.
TEST(GrellFiles, FailedRunsLeaveTheOutputAsItWas)
{
    suite::TempDir dir;
    // Random bytes hardly shrink, so the compressed form as well as the decompressed one goes well
    // past the limit of 50000 used below.
    suite::writeFile(dir.file("in"), suite::pseudoRandomBytes(200000, 9));
    ASSERT_EQ(runGrell(dir, {"cqk16", "in", "coded"}).exitCode, 0);
    // Half a stream: its first blocks decode, so bytes reach the output
    // (fewer than a FIFO holds).
    suite::writeFile(dir.file("small"), suite::pseudoText(20000, 13));
    ASSERT_EQ(runGrell(dir, {"cqk4", "small", "small.coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("small.coded"));
    suite::writeFile(dir.file("half"), coded.substr(0, coded.size() / 2));
    using K = suite::OutputKind;
    const std::string o = suite::OutputTarget::arg();
    const std::vector<K> files = {K::Missing, K::RegularFile, K::LinkToFile};
    const std::vector<K> devices = {K::DeviceNode, K::LinkToDevice};
    const std::string tooLarge = o + ": File too large\n";
    const std::string full = o + ": No space left on device\n";
    // A case lists its label, arguments, kinds of output, expected standard output and expected
    // error text, then optionally a file-size limit and environment settings. Where just the
    // environment is needed, -1 fills the place of the limit. The case without a temporary file
    // uses slow mode, since fast mode needs none.
    suite::expectFailedRunsLeaveOutputs(
        "grell", dir,
        {
            {"a stream cut in half, slow", {"dq", "half", o}, {K::Missing, K::RegularFile, K::LinkToFile, K::Fifo},
             "file corrupted: stream damaged or cut short\n", ""},
            {"a stream cut in half, fast", {"dfq", "half", o}, files, "file corrupted: stream damaged or cut short\n", ""},
            {"compressing past a file-size limit", {"cq", "in", o}, files, "", tooLarge, 50000},
            {"decompressing past a file-size limit", {"dq", "coded", o}, files, "", tooLarge, 50000},
            {"decompressing past a file-size limit, fast", {"dfq", "coded", o}, files, "", tooLarge, 50000},
            {"compressing to a full device", {"cq", "in", o}, devices, "", full},
            {"decompressing to a full device", {"dq", "coded", o}, devices, "", full},
            {"no temporary run file", {"cq", "small", o}, files, "", "tmpfile(): No such file or directory\n", -1,
             {{"TMPDIR", dir.file("nowhere")}}},
        });
}

TEST(GrellFiles, FinishedRunsWriteThroughLinksAndFifos)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(20000, 14);
    suite::writeFile(dir.file("in"), data);
    // The stream written to an ordinary file serves as the expected content for the other kinds of
    // output, which works because the same input and command word give the same bytes.
    ASSERT_EQ(runGrell(dir, {"cq", "in", "coded"}).exitCode, 0);
    suite::expectFinishedRunsWriteThrough("grell", dir, {"cq", "in", suite::OutputTarget::arg()},
                                          suite::readFile(dir.file("coded")));
    suite::expectFinishedRunsWriteThrough("grell", dir, {"dq", "coded", suite::OutputTarget::arg()}, data);
}

// A report that cannot be delivered fails the run; the output it belongs
// to is whole either way, and none of the progress lines (more than a
// stream buffer holds) ends up inside it. Quiet runs report nothing.
TEST(GrellFiles, LostStandardOutput)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(1000000, 15));
    ASSERT_EQ(runGrell(dir, {"cqk16", "in", "coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    // This run is not quiet but uses the same block size as the reference run, so its output has
    // to equal that stream byte for byte. A progress line that strayed into the file would break
    // the match.
    suite::expectUndeliveredReportFails("grell", dir, {"ck16", "in", "out"}, "out", coded);
    for (suite::LostStandardOutput how : {suite::LostStandardOutput::Closed, suite::LostStandardOutput::Full}) {
        RunResult r = suite::runWithLostStandardOutput("grell", dir, {"cqk16", "in", "quiet"}, how);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(suite::readFile(dir.file("quiet")) == coded);
    }
}

TEST(GrellFiles, RunFilesAreUnnamedAndCheckedAtCreation)
{
    suite::TempDir dir;
    suite::TempDir scratch;
    suite::writeFile(dir.file("in"), suite::pseudoText(20000, 10));
    suite::RunOptions o;
    o.env = {{"TMPDIR", scratch.path()}};
    ASSERT_EQ(runGrell(dir, {"cq", "in", "coded"}, o).exitCode, 0);
    // Slow mode did create run files under this directory, so finding it empty after the run shows
    // that none was left behind.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

    // The directory was never created, so making a run file fails. The same setting stays in force
    // for the fast run at the end, which has to succeed.
    o.env = {{"TMPDIR", dir.file("nowhere")}};
    RunResult r = runGrell(dir, {"cq", "in", "coded"}, o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tmpfile(): No such file or directory\n");
    // Fast mode needs no run files.
    EXPECT_EQ(runGrell(dir, {"cfq", "in", "coded"}, o).exitCode, 0);
}

// Buffers that cannot be had, under an address-space cap far below them.
TEST(GrellFiles, BuffersThatCannotBeHadAreOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space cap";
#else
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(5000, 20));
    // A first block that claims 1.5 GiB: the decoder sizes its buffers
    // from it before anything of the block is decoded.
    GrellStreamWriter w;
    // 3 * 2^29 is 1610612736, below the largest accepted block, so the length check lets it pass
    // and the run gets as far as asking for memory.
    w.put32(3u << 29);
    w.put32(0);
    suite::writeFile(dir.file("huge.coded"), w.finish());
    auto capped = [&](std::vector<std::string> args) { return runWithAddressCap("grell", dir, std::move(args)); };
    // With m1000 the compressor asks for buffers for a block of 1048576000 bytes although the
    // input has just 5000, so the block size and not the file decides the need.
    for (std::vector<std::string> args : {std::vector<std::string>{"cfqm1000", "in", "out"},
                                          {"dq", "huge.coded", "out"}, {"dfq", "huge.coded", "out"}}) {
        RunResult r = capped(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.err, "Out of memory\n") << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
    // Under the same cap the default block size of 4 MiB still works, which shows that the
    // failures above come from the large buffers and not from the cap itself.
    EXPECT_EQ(capped({"cfq", "in", "out"}).exitCode, 0);
#endif
}
