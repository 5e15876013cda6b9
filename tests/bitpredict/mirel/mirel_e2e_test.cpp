/*
 * Runs the mirel1 program in temporary directories and checks its exit code, its two output
 * streams and the files it leaves. The usual path writes an input, compresses it with an option
 * digit, decompresses with d and compares the bytes. header() and expectReport() spell out the
 * eight header bytes and the success message on their own, so the program is not checked against
 * itself. Damage tests change a coded file and expect a refusal or a result that is consistent
 * with the file; the others cover unusual inputs and outputs, memory limits and a lost report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/physical_memory.h"
#include "tests/bitpredict/common/capped_run.h"
#include "tests/bitpredict/mirel/end_damage.h"
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

namespace {

using suite::RunResult;

// Settings passed in o are kept, except for the three set here. Standard input comes from the null
// device, so a run cannot sit waiting for a terminal.
RunResult runMirel(const suite::TempDir& dir, std::vector<std::string> args, suite::RunOptions o = {})
{
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    return suite::runProgram("mirel1", o);
}

std::string repetitive(size_t size)
{
    std::string s;
    // The two counters come round together after 350 records, so the text repeats exactly over a
    // long distance without being one constant line. The last record may be cut short.
    for (int i = 0; s.size() < size; ++i) s += "record " + std::to_string(i % 50) + ": value=" + std::to_string(i % 7) + "\n";
    return s.substr(0, size);
}

struct Sample {
    const char* name;
    std::string data;
};

std::vector<Sample> samples()
{
    // The program's own executable serves as binary data, which saves a stored sample. The min
    // below keeps resize from padding a shorter file with zeros.
    std::string binary = suite::readFile(suite::programPath("mirel1"));
    binary.resize(std::min<size_t>(binary.size(), 40000));
    return {
        {"empty", ""},
        {"one byte", "\x7f"},
        {"random", suite::pseudoRandomBytes(30000, 11)},
        {"text", suite::pseudoText(60000, 12)},
        {"binary", binary},
        {"repetitive", repetitive(60000)},
    };
}

// "in -> out in S.SS sec. using M MB memory." with the given numbers.
void expectReport(const std::string& out, size_t from, size_t to, int megabytes)
{
    const std::string head = std::to_string(from) + " -> " + std::to_string(to) + " in ";
    const std::string tail = " sec. using " + std::to_string(megabytes) + " MB memory.\n";
    // Fatal, because the length computed below could wrap around if the text were shorter than its
    // two fixed ends.
    ASSERT_TRUE(out.starts_with(head) && out.ends_with(tail)) << out;
    const std::string seconds = out.substr(head.size(), out.size() - head.size() - tail.size());
    ASSERT_GE(seconds.size(), 4u) << out;
    // The point must be third from the end, meaning two decimals: "0.05" passes, while "0.5"
    // already fails the length check.
    EXPECT_EQ(seconds[seconds.size() - 3], '.') << out;
    EXPECT_EQ(seconds.find_first_not_of("0123456789."), std::string::npos) << out;
}

std::string header(char option, uint32_t size)
{
    std::string h = "mR\x01";
    h += option;
    // The high byte goes first, so a size of 5000, which is 0x1388, ends the header with 00 00 13
    // 88.
    for (int sh = 24; sh >= 0; sh -= 8) h += char(uint8_t(size >> sh));
    return h;
}

} // namespace

TEST(MirelCommandLine, UsageScreen)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), "abc");
    // A run needs exactly three arguments, and the first must begin with a digit or d. The cases
    // are none, two and four arguments, a wrong letter, and an empty option that has no first
    // character.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"5", "in"}, {"5", "in", "out", "extra"}, {"x", "in", "out"}, {"", "in", "out"}}) {
        RunResult r = runMirel(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("\n\nTo compress:   mirel1 N input output  (N=0..9, uses 3+3*2^N MB)\n"
                             "To decompress: mirel1 d input output  (needs same memory)\n"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(suite::fileExists(dir.file("out")));
    }
}

TEST(MirelFormat, EmptyFileIsHeaderAndOneZeroByte)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("empty"), "");
    RunResult c = runMirel(dir, {"0", "empty", "coded"});
    ASSERT_EQ(c.exitCode, 0);
    // Option 0 reports 3 + 3 * 1 = 6 MB. The nine bytes are the eight of the header and one from
    // the coder.
    expectReport(c.out, 0, 9, 6);
    EXPECT_EQ(suite::readFile(dir.file("coded")), header('0', 0) + std::string(1, '\0'));
    RunResult d = runMirel(dir, {"d", "coded", "out"});
    ASSERT_EQ(d.exitCode, 0);
    // When decompressing, the first number is the size of the coded file and the second that of
    // the restored one.
    expectReport(d.out, 9, 0, 6);
    EXPECT_EQ(suite::readFile(dir.file("out")), "");
}

TEST(MirelFormat, OnlyTheFirstCharacterPicksTheOption)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(5000, 13);
    suite::writeFile(dir.file("in"), data);
    RunResult c = runMirel(dir, {"5x", "in", "coded"});
    ASSERT_EQ(c.exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    // The header keeps just the digit; the x after it leaves no trace.
    EXPECT_EQ(coded.substr(0, 8), header('5', 5000));
    expectReport(c.out, 5000, coded.size(), 99);
    RunResult d = runMirel(dir, {"dz", "coded", "out"});
    ASSERT_EQ(d.exitCode, 0);
    // The command names no option here, so the 99 MB, 3 + 3 * 32, have to come from the digit
    // stored in the header.
    expectReport(d.out, coded.size(), 5000, 99);
    EXPECT_EQ(suite::readFile(dir.file("out")), data);
}

TEST(MirelRoundTrip, OptionsZeroAndFiveByteForByte)
{
    suite::TempDir dir;
    for (const Sample& s : samples()) {
        // The three file names are reused in each round, so from the second round on the program
        // also has to replace an output that already exists.
        suite::writeFile(dir.file("in"), s.data);
        for (const char* option : {"0", "5"}) {
            RunResult c = runMirel(dir, {option, "in", "coded"});
            ASSERT_EQ(c.exitCode, 0) << s.name << " " << option;
            RunResult d = runMirel(dir, {"d", "coded", "out"});
            ASSERT_EQ(d.exitCode, 0) << s.name << " " << option;
            ASSERT_EQ(suite::readFile(dir.file("out")), s.data) << s.name << " " << option;
        }
    }
}

TEST(MirelDamage, HeaderChecks)
{
    // The checks go in the order signature, option, size, and the first that fails gives the
    // message. So "mR\x01" alone passes as a signature and is refused for its option. ':' is the
    // character right after '9', and 0x80000000 is the first size with the top bit set.
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        {"", "Not a mirel1 file\n"},
        {"mR", "Not a mirel1 file\n"},
        {"mR\x02" "5\0\0\0\0\0", "Not a mirel1 file\n"},
        {"Mr\x01" "5\0\0\0\0\0", "Not a mirel1 file\n"},
        {"mR\x01", "Bad memory option (not 0..9)\n"},
        {"mR\x01x\0\0\0\0\0", "Bad memory option (not 0..9)\n"},
        {"mR\x01:\0\0\0\0\0", "Bad memory option (not 0..9)\n"},
        {"mR\x01" "5\0\0", "Bad file size\n"},
        {header('5', 0x80000000u) + "\0", "Bad file size\n"},
        {header('5', 0xffffffffu) + "\0", "Bad file size\n"},
    };
    suite::TempDir dir;
    for (const Case& c : cases) {
        suite::writeFile(dir.file("coded"), c.file);
        RunResult r = runMirel(dir, {"d", "coded", "out"});
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_EQ(r.out, c.message);
    }
}

TEST(MirelDamage, EveryTruncationIsAnErrorAndLeavesNoOutput)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(500, 14));
    ASSERT_EQ(runMirel(dir, {"0", "in", "coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    mirel_test::EndDamageTally tally;
    for (size_t len = 0; len < coded.size(); ++len) {
        const std::string cut = coded.substr(0, len);
        // From eight bytes on the header is whole, and only the coded stream can show the cut.
        // What is left may by chance be a complete file of other data, so the helper accepts that
        // case too.
        if (len >= 8) {
            mirel_test::expectRefusedOrAnotherWholeFile(dir, {"cut to " + std::to_string(len), cut}, tally);
            continue;
        }
        suite::writeFile(dir.file("cut"), cut);
        RunResult r = runMirel(dir, {"d", "cut", "out"});
        ASSERT_EQ(r.exitCode, 1) << len;
        // Up to 2 bytes the signature is incomplete, at 3 the option is missing, and from 4 to 7
        // the size is.
        const char* expected = len < 3 ? "Not a mirel1 file\n"
                               : len < 4 ? "Bad memory option (not 0..9)\n"
                                         : "Bad file size\n";
        ASSERT_EQ(r.out, expected) << len;
        ASSERT_FALSE(suite::fileExists(dir.file("out"))) << len;
    }
    // Without this the test would also pass if the decoder accepted each cut as another whole
    // file.
    EXPECT_GT(tally.refused, 0);
}

// Cuts at the end and a header size off by one, on small files at the
// smallest option and at 3 (a 4096-byte file there is the reported case).
TEST(MirelDamage, EndDamageIsRefusedUnlessItIsAnotherWholeFile)
{
    suite::TempDir dir;
    mirel_test::EndDamageTally tally;
    for (const std::string& data : {std::string(), std::string("x"), suite::pseudoText(71, 23), suite::pseudoText(4096, 24),
                                    suite::pseudoRandomBytes(2000, 25)}) {
        suite::writeFile(dir.file("in"), data);
        for (const char* option : {"0", "3"}) {
            ASSERT_EQ(runMirel(dir, {option, "in", "coded"}).exitCode, 0);
            // The empty input codes to nine bytes, which leaves room for one cut only, and its
            // size of 0 cannot go down by one. It therefore gives two damaged files per option,
            // while longer ones give up to ten.
            for (const mirel_test::EndDamage& damage : mirel_test::endDamages(suite::readFile(dir.file("coded")))) {
                SCOPED_TRACE(std::to_string(data.size()) + " bytes at option " + option);
                mirel_test::expectRefusedOrAnotherWholeFile(dir, damage, tally);
            }
        }
    }
    // How the files divide between the two outcomes depends on the data, so it is printed and not
    // asserted.
    std::cout << tally.refused << " refused, " << tally.wholeFilesOfOtherData << " whole files of other data\n";
    EXPECT_GT(tally.refused, 0);
}

TEST(MirelDamage, FlippedBytesNeverCrash)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(2000, 15);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(runMirel(dir, {"0", "in", "coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    // The header's eight bytes are left alone. Since at moves in steps of four, at % 8 is 0 or 4,
    // and the bit flipped is 0x80 or 0x08 in turn.
    for (size_t at = 8; at < coded.size(); at += 4) {
        std::string bad = coded;
        bad[at] = char(bad[at] ^ (0x80 >> (at % 8)));
        suite::writeFile(dir.file("bad"), bad);
        RunResult r = runMirel(dir, {"d", "bad", "out"});
        // Without a checksum most damage decodes to other bytes of the
        // stated size; it must never crash or write more.
        if (r.exitCode == 0) {
            // The content may differ from the input, but the header was not touched, so the size
            // it states still binds the output.
            EXPECT_EQ(suite::readFile(dir.file("out")).size(), data.size());
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "Corrupted file\n");
        }
    }
}

TEST(MirelFiles, InputTooBigForTheHeader)
{
    suite::TempDir dir;
    // The first size is the largest a signed 32-bit number holds, and it is already refused. The
    // other two would become 0 and 5 if cut to 32 bits, so a check made after such a cut would let
    // them through.
    for (int64_t size : {int64_t(2147483647), int64_t(1) << 32, (int64_t(1) << 32) + 5}) {
        ASSERT_EQ(truncate((dir.file("big")).c_str(), 0) == 0 || !suite::fileExists(dir.file("big")), true);
        suite::writeFile(dir.file("big"), "");
        // Growing a file with truncate writes no data, so on common file systems these gigabytes
        // take almost no disk space.
        ASSERT_EQ(truncate(dir.file("big").c_str(), size), 0);
        RunResult r = runMirel(dir, {"0", "big", "out"});
        EXPECT_EQ(r.exitCode, 1) << size;
        EXPECT_EQ(r.out, "input file too big\n") << size;
        EXPECT_FALSE(suite::fileExists(dir.file("out")));
    }
}

TEST(MirelFiles, UnopenableSameAndFullOutputs)
{
    suite::TempDir dir;
    RunResult r = runMirel(dir, {"0", "missing", "out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "missing: No such file or directory\n");

    // A directory can be opened for reading on Linux and fails only when it is read, so it is
    // worth a case apart from the missing file. The message must be the same in both modes.
    std::filesystem::create_directory(dir.file("folder"));
    for (const char* mode : {"0", "d"}) {
        r = runMirel(dir, {mode, "folder", "out"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "folder: Is a directory\n");
    }

    const std::string data = suite::pseudoRandomBytes(100000, 16);
    suite::writeFile(dir.file("in"), data);
    // A hard link and a symbolic link, together with "./in", give the input other names. Comparing
    // names as text would catch only "in" itself. Reading the input back afterwards shows that it
    // was not emptied before the refusal.
    ASSERT_EQ(link(dir.file("in").c_str(), dir.file("alias").c_str()), 0);
    ASSERT_EQ(symlink("in", dir.file("link").c_str()), 0);
    for (const char* out : {"in", "./in", "alias", "link"}) {
        r = runMirel(dir, {"0", "in", out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("is the input file"), std::string::npos) << r.out;
        EXPECT_EQ(suite::readFile(dir.file("in")), data);
    }

    // Here the input is fine and the output's directory is missing, so the message has to name the
    // output.
    r = runMirel(dir, {"0", "in", "no/dir/out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "no/dir/out: No such file or directory\n");

}

// The header holds the input's end position and the report how far it was
// read: a device, or a FIFO with or without a writer, is refused in both
// modes before the output is made, and a FIFO is not even waited on. A
// link to a file is the file.
TEST(MirelFiles, InputsThatAreNotRegularFilesAreRefused)
{
    suite::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("idle").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fed").c_str(), 0600), 0);
    // Bytes waiting in the FIFO: its writer is this test.
    const int fed = open(dir.file("fed").c_str(), O_RDWR | O_NONBLOCK);
    // On Linux a FIFO opened with O_RDWR does not wait for another process, and this descriptor
    // then counts as its writer until it is closed.
    ASSERT_GE(fed, 0);
    // These 13 bytes are a complete header for option 0 and size 5, followed by five more. In d
    // mode the refusal therefore cannot be put down to a bad header.
    ASSERT_EQ(write(fed, "mR\x01" "0\0\0\0\x05" "abcde", 13), 13);
    for (const char* mode : {"3", "d"})
        for (const std::string name : {"/dev/zero", "idle", "fed"}) {
            SCOPED_TRACE(std::string(mode) + " " + name);
            RunResult r = runMirel(dir, {mode, name, "out"});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, name + ": not a regular file\n");
            EXPECT_FALSE(suite::fileExists(dir.file("out")));
        }
    close(fed);

    const std::string data = suite::pseudoText(5000, 17);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(runMirel(dir, {"3", "in", "coded"}).exitCode, 0);
    ASSERT_EQ(symlink("in", dir.file("in.link").c_str()), 0);
    ASSERT_EQ(symlink("coded", dir.file("coded.link").c_str()), 0);
    RunResult r = runMirel(dir, {"3", "in.link", "again"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A link to the input must give the same coded bytes as the input itself, not just a file that
    // can be restored.
    EXPECT_TRUE(suite::readFile(dir.file("again")) == suite::readFile(dir.file("coded")));
    r = runMirel(dir, {"d", "coded.link", "back"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(suite::readFile(dir.file("back")) == data);
}

// Whatever the output name stands for, a run that fails leaves it as it
// was: no partial output, an old file untouched, a link, device or FIFO
// never removed, no temporary file left beside it.
TEST(MirelFiles, FailedRunsLeaveTheOutputAsItWas)
{
    suite::TempDir dir;
    // Pseudo-random bytes hardly shrink, so the coded file and the restored one both exceed the
    // 20000-byte limit set below, and both runs fail partway through writing.
    suite::writeFile(dir.file("in"), suite::pseudoRandomBytes(30000, 16));
    ASSERT_EQ(runMirel(dir, {"0", "in", "coded"}).exitCode, 0);
    const std::string coded = suite::readFile(dir.file("coded"));
    // The header survives the cut, so the failure comes from the coded stream and not from the
    // header checks.
    suite::writeFile(dir.file("half"), coded.substr(0, coded.size() / 2));
    using K = suite::OutputKind;
    const std::string o = suite::OutputTarget::arg();
    const std::vector<K> files = {K::Missing, K::RegularFile, K::LinkToFile};
    // Devices get the no-space cases and regular files the size-limit ones, as a file-size limit
    // does not apply to writes to a device.
    const std::vector<K> devices = {K::DeviceNode, K::LinkToDevice};
    // Damaged data is reported on standard output, while a failed write goes to standard error
    // under the output's name; each case expects the other stream to be empty.
    suite::expectFailedRunsLeaveOutputs(
        "mirel1", dir,
        {
            {"a stream cut in half", {"d", "half", o}, {K::Missing, K::RegularFile, K::LinkToFile, K::Fifo},
             "Corrupted file\n", ""},
            {"compressing past a file-size limit", {"0", "in", o}, files, "", o + ": File too large\n", 20000},
            {"decompressing past a file-size limit", {"d", "coded", o}, files, "", o + ": File too large\n", 20000},
            {"compressing to a full device", {"0", "in", o}, devices, "", o + ": No space left on device\n"},
            {"decompressing to a full device", {"d", "coded", o}, devices, "", o + ": No space left on device\n"},
        });
}

TEST(MirelFiles, FinishedRunsWriteThroughLinksAndFifos)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(20000, 17);
    suite::writeFile(dir.file("in"), data);
    ASSERT_EQ(runMirel(dir, {"0", "in", "coded"}).exitCode, 0);
    // The same input and option give the same bytes on each run, so the file coded just above
    // serves as the expected content for links and FIFOs.
    suite::expectFinishedRunsWriteThrough("mirel1", dir, {"0", "in", suite::OutputTarget::arg()},
                                          suite::readFile(dir.file("coded")));
    suite::expectFinishedRunsWriteThrough("mirel1", dir, {"d", "coded", suite::OutputTarget::arg()}, data);
}

TEST(MirelFiles, CodesExactlyTheSizeItStates)
{
    suite::TempDir dir;
    // procfs reports size 0 for a file that reads as text: the header says
    // 0 and nothing more is coded.
    RunResult r = runMirel(dir, {"0", "/proc/version", "coded"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file("coded")), header('0', 0) + std::string(1, '\0'));

    // sysfs reports a page for a file that reads much shorter: the header
    // would promise bytes that never come, so the run fails.
    const char* shortFile = "/sys/kernel/mm/transparent_hugepage/enabled";
    // The skip leaves the test at once, so the procfs check has to come before it to run on
    // machines without this file.
    if (!suite::fileExists(shortFile)) GTEST_SKIP() << shortFile << " is missing here";
    r = runMirel(dir, {"0", shortFile, "short"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "input file shrank while it was read\n");
    EXPECT_FALSE(suite::fileExists(dir.file("short")));
}

TEST(MirelFormat, EveryOptionStoresItsDigitAndReportsItsMemory)
{
    suite::TempDir dir;
    const std::string data = suite::pseudoText(3000, 18);
    suite::writeFile(dir.file("in"), data);
    for (int option = 0; option <= 9; ++option) {
        // This gives 6 MB for option 0, 27 for 3, 99 for 5 and 1539 for 9.
        const int megabytes = 3 + 3 * (1 << option);
        // Only option 9 may be skipped. Option 8 with its 771 MB is run on any machine.
        if (option == 9 && platform::physicalMemoryBytes() < (uint64_t(megabytes) << 20)) {
            std::cout << "option 9 skipped: it needs " << megabytes << " MB, more than this machine has\n";
            continue;
        }
        const std::string digit(1, char('0' + option));
        RunResult c = runMirel(dir, {digit, "in", "coded"});
        ASSERT_EQ(c.exitCode, 0) << option;
        const std::string coded = suite::readFile(dir.file("coded"));
        // All options code the same 3000 bytes, so among these eight bytes only the digit may
        // change.
        EXPECT_EQ(coded.substr(0, 8), header(digit[0], 3000)) << option;
        expectReport(c.out, 3000, coded.size(), megabytes);
        RunResult d = runMirel(dir, {"d", "coded", "out"});
        ASSERT_EQ(d.exitCode, 0) << option;
        expectReport(d.out, coded.size(), 3000, megabytes);
        EXPECT_EQ(suite::readFile(dir.file("out")), data) << option;
    }
}

// Memory the model cannot have, both ways: the address space is capped
// below what option 9 asks for, as a machine without 1.5 GiB would be.
TEST(MirelFiles, ModelMemoryThatCannotBeHadIsOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space cap";
#else
    suite::TempDir dir;
    const std::string data = suite::pseudoText(2000, 19);
    suite::writeFile(dir.file("in"), data);
    // Made without the cap, so that a valid stream exists whatever the capped runs do.
    ASSERT_EQ(runMirel(dir, {"0", "in", "small.coded"}).exitCode, 0);
    // The same stream under a header naming option 9.
    std::string coded = suite::readFile(dir.file("small.coded"));
    // Byte 3 of the header holds the option digit. The stream behind it was coded for option 0,
    // but the decoder has to give up over memory before that could matter.
    coded[3] = '9';
    suite::writeFile(dir.file("nine.coded"), coded);
    suite::writeFile(dir.file("empty"), "");

    // Both directions and the runs that must succeed go through the same cap, so the difference in
    // outcome comes from the option and the input alone.
    auto capped = [&](std::vector<std::string> args) { return runWithAddressCap("mirel1", dir, std::move(args)); };
    for (std::vector<std::string> args : {std::vector<std::string>{"9", "in", "out"}, {"d", "nine.coded", "out"}}) {
        RunResult r = capped(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.out, "out of memory\n") << args[0];
        EXPECT_FALSE(suite::fileExists(dir.file("out"))) << args[0];
    }
    // The model is built at the first bit: an empty file needs none of it,
    // and a small option fits under the same cap.
    RunResult r = capped({"9", "empty", "out"});
    EXPECT_EQ(r.exitCode, 0);
    // The report gives the figure that belongs to the option, 3 + 3 * 512, not the memory the run
    // really took.
    expectReport(r.out, 0, 9, 1539);
    r = capped({"d", "small.coded", "out"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file("out")), data);
#endif
}

// A report that cannot be delivered fails the run; the output it belongs
// to is whole either way, and none of the report ends up inside it.
TEST(MirelFiles, LostStandardOutput)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("in"), suite::pseudoText(20000, 28));
    ASSERT_EQ(runMirel(dir, {"0", "in", "coded"}).exitCode, 0);
    // The file coded with a working standard output is the reference: the failed run must leave
    // the same bytes in "out".
    suite::expectUndeliveredReportFails("mirel1", dir, {"0", "in", "out"}, "out", suite::readFile(dir.file("coded")));
}
