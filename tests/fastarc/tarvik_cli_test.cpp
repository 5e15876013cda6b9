// tarvik8 from the command line: flag parsing, usage, dispatch by argument
// count, the archive header checks and the report lines.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>


using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

// A folder holding one small file "f" to archive.
struct Folder {
    // The folder is removed with this object, so each test that makes a Folder starts without
    // archives left by another. The member must come before its use in the constructor body, where
    // the file is written.
    suite::TempDir dir;
    Folder() { writeFile(dir.file("f"), suite::pseudoText(5000, 1)); }
    std::string path(const std::string& name) const { return dir.file(name); }
};

} // namespace

TEST(TarvikFlags, RejectedFlagArgumentsEndWithTheirMessage)
{
    struct Case { const char* flags; const char* message; };
    // The numbers sit just outside the accepted ranges: 63 and 32769 around 64 to 32768 for -K,
    // and 257 above 256 for -T. A zero or absent number has a different message from one that is
    // out of range, and a value too large for 32 bits still gets the range message. The last rows
    // hold flags that are valid alone but not together.
    const Case cases[] = {
        {"-L", "Invalid value for -L flag"},
        {"-T0", "Invalid value for -T flag"},
        {"-v3", "Numeric values must be preceded by L, P, T or K"},
        {"-K63", "Invalid -K flag value"},
        {"-K32769", "Invalid -K flag value"},
        {"-dL2", "-d or -R flag cannot be used with -L flag"},
        {"-RL1", "-d or -R flag cannot be used with -L flag"},
        {"-dK64", "-d, -m or -R flag cannot be used with -K flag"},
        {"-x", "Unknown flag -x"},
        {"-L4", "Invalid -L flag value"},
        {"-T257", "Invalid -T flag value"},
        {"-T99999999999", "Invalid -T flag value"},
        {"-P5", "Invalid -P flag value"},
        {"-dr", "Flag combination does not make sense"},
        {"-dC", "Flag combination does not make sense"},
        {"-mv", "Flag combination does not make sense"},
        {"-Rr", "Flag combination does not make sense"},
    };
    Folder f;
    for (const Case& c : cases) {
        // Source and destination are in order in these runs, so the flag argument is the one thing
        // that can fail.
        const suite::RunResult r = tarvik(f.dir.path(), {c.flags, "f", "out.tq"});
        EXPECT_EQ(r.exitCode, 255) << c.flags;
        EXPECT_EQ(r.out, kBanner) << c.flags;
        EXPECT_EQ(r.err, fatalLine(c.message)) << c.flags;
        // A rejected flag argument must not leave an archive behind, not even an empty one.
        EXPECT_FALSE(suite::fileExists(f.path("out.tq"))) << c.flags;
    }
    // With -o the banner moves to standard error, ahead of the message.
    const suite::RunResult mo = tarvik(f.dir.path(), {"-mo", "f"});
    // Standard output has to stay empty even on failure, since with -o whatever reads it expects
    // archive bytes and no text.
    EXPECT_EQ(mo.exitCode, 255);
    EXPECT_EQ(mo.out, "");
    EXPECT_EQ(mo.err, kBanner + fatalLine("Flag combination does not make sense"));
}

TEST(TarvikFlags, AcceptedFlagArguments)
{
    Folder f;
    // A digit straight after "-" is allowed and does nothing.
    suite::RunResult r = tarvik(f.dir.path(), {"-3v", "f", "a.tq"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The header is 16 bytes: eight characters of signature and version, then the chunk size as 64
    // bits. Without -K that is 512 KiB, or 524288.
    EXPECT_EQ(readFile(f.path("a.tq")).substr(0, 16), "tarvik10" + u64(524288));

    r = tarvik(f.dir.path(), {"-K64", "f", "b.tq"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // -K counts in KiB: 64 * 1024 = 65536, the smallest chunk size accepted.
    EXPECT_EQ(readFile(f.path("b.tq")).substr(0, 16), "tarvik10" + u64(65536));

    // Several flags with numbers share one argument here. The -f is needed because b.tq is still
    // there from the run before, and 32768 * 1024 = 33554432 is the largest chunk size that -K can
    // ask for.
    r = tarvik(f.dir.path(), {"-fvK32768L1T12T3P3", "f", "b.tq"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(f.path("b.tq")).substr(0, 16), "tarvik10" + u64(33554432));

    // -d and -D may stand together, unlike -d and -r. The folder "out" does not exist, and the run
    // succeeds all the same.
    r = tarvik(f.dir.path(), {"-dD", "a.tq", "out"});
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // Not a flag argument: "-" must come first.
    r = tarvik(f.dir.path(), {"f", "c.tq"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // This run has no flags at all, so equal archives show that neither the digit nor -v in the
    // first run changed what was written.
    EXPECT_EQ(readFile(f.path("c.tq")), readFile(f.path("a.tq")));
}

TEST(TarvikUsage, ArgumentCountsThatFitNoMode)
{
    Folder f;
    // A leading flag argument is not counted as a path, so "-r f" is as short of a destination as
    // "f" alone. With -d, both one path and three paths are refused.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"f"}, {"-r", "f"}, {"-d", "a.tq"}, {"-d", "a.tq", "out", "more"}}) {
        const suite::RunResult r = tarvik(f.dir.path(), args);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, kBanner);
        // rfind with position 0 looks at the start of the string and nowhere else, which makes
        // this a test for a prefix.
        EXPECT_EQ(r.err.rfind("tarvik 1.0", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Using Falvex 1.4.1 compression library\n"), std::string::npos);
        EXPECT_NE(r.err.find("    -Tn  Use n threads/cores where n = 1 to 256 (default = 8). Be aware of\n"),
                  std::string::npos);
        EXPECT_NE(r.err.find("         32768 (default = 512). Be aware of memory usage with large n\n"),
                  std::string::npos);
        // The closing sentence with its newline is 48 characters long, so this also shows that
        // nothing is printed after it.
        EXPECT_EQ(r.err.substr(r.err.size() - 48), "It's recommended to use .tq as filename suffix.\n");
    }
}

TEST(TarvikModes, FiveArgumentsArchiveWithDOrRButNotWithd)
{
    Folder f;
    // -D and -R without a fitting count fall through to compression: the
    // file named third goes into the file named last.
    for (const char* flags : {"-D", "-R"}) {
        // The flag becomes part of the name, giving x-D.tq and x-R.tq, so the second run does not
        // meet the archive of the first.
        const std::string archive = std::string("x") + flags + ".tq";
        const suite::RunResult r = tarvik(f.dir.path(), {flags, "f", "ignored", archive});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The first entry starts behind the 16 header bytes: F, then the name's length with its
        // low byte first, here 1 for "f". The explicit length 3 keeps the NUL byte in the expected
        // string.
        EXPECT_EQ(readFile(f.path(archive)).substr(16, 3), std::string("F\x01\0", 3));
    }
}

TEST(TarvikModes, VerboseReportsOfArchiveAndRestore)
{
    Folder f;
    // The file is emptied so that the sizes in the reports can be worked out by hand.
    writeFile(f.path("f"), "");
    suite::RunResult r = tarvik(f.dir.path(), {"-v", "f", "a.tq"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The 39 bytes are 16 for the header, 7 for the file entry (F, four bytes with the name's
    // length, the name, a NUL) and 16 for the end marker with its number.
    EXPECT_EQ(r.err, kClear + "    f\n" + kClear + "Compressed 0 bytes in 1 file(s) into 39 bytes\n");
    r = tarvik(f.dir.path(), {"-dv", "a.tq", "out/"});
    EXPECT_EQ(r.exitCode, 255);  // out does not exist: the file cannot be made
    // The name is reported before the file is created, so the line with "f" is printed even though
    // the run then fails.
    EXPECT_EQ(r.err, kClear + "    f\n" + fatalLine("Error creating destination file 'out/f' - aborted"));
    r = tarvik(f.dir.path(), {"-dv", "a.tq", "."});
    EXPECT_EQ(r.exitCode, 255);
    // The source file itself is in the way in this folder. Without -f it must be kept, and the
    // next run, with -f, may replace it.
    EXPECT_EQ(r.err, kClear + "    f\n" + fatalLine("Destination file './f' already exists - aborted"));
    r = tarvik(f.dir.path(), {"-dvf", "a.tq", "."});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, kClear + "    f\n" + kClear + "Wrote 0 bytes in 1 file(s).\n");
}

TEST(TarvikModes, TestDecompressionPrintsTheBuildConstantsOfEveryVariant)
{
    Folder f;
    // The variants below all read this one archive, so they differ in their built-in thread count
    // and not in their input.
    ASSERT_EQ(tarvik(f.dir.path(), {"-T3", "f", "a.tq"}).exitCode, 0);
    for (int threads : {2, 4, 6, 8, 12, 24, 32, 48}) {
        tarvik_test::Invocation run;
        run.program = "tarvik" + std::to_string(threads);
        run.workDir = f.dir.path();
        // 5 is none of the built-in counts, so the line checked below can hold the expected number
        // only if it shows the default of the build and not the value of -T.
        run.args = {"-DT5", "a.tq", "nowhere"};
        const suite::RunResult r = tarvik(run);
        ASSERT_EQ(r.exitCode, 0) << run.program << r.err;
        EXPECT_EQ(r.err, "") << run.program;
        const std::string constants = kBanner +
                                      "Tavolen_PTHREADed: DEFAULT_THREAD_COUNT: " + std::to_string(threads) + "\n"
                                      "Tavolen_PTHREADed: DEFAULT_COMPRESSION_LEVEL: 3\n"
                                      "Tavolen_PTHREADed: DEFAULT_COMPRESS_CHUNK_SIZE: 524288\n";
        // These are ASSERTs because the cuts that follow rely on the output being at least this
        // long.
        ASSERT_EQ(r.out.substr(0, constants.size()), constants);
        const std::string speedLine = r.out.substr(constants.size());
        const std::string lead = "Tavolen_PTHREADed: Decompression RAM-to-RAM performance: ";
        ASSERT_EQ(speedLine.substr(0, lead.size()), lead);
        // The 5 characters taken off the end are "MB/s\n", which leaves the bare number.
        const std::string number = speedLine.substr(lead.size(), speedLine.size() - lead.size() - 5);
        EXPECT_FALSE(number.empty());
        // Digits alone are allowed: no decimal point, no thousands separator, and no second line
        // hidden between the lead and the unit.
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << speedLine;
        EXPECT_EQ(speedLine.substr(speedLine.size() - 5), "MB/s\n");
    }
    // -D writes nothing, not even the directory it was given.
    EXPECT_FALSE(suite::fileExists(f.path("nowhere")));
    // With -v the totals line comes too, on standard error; with -o the
    // constants move there as well.
    suite::RunResult r = tarvik(f.dir.path(), {"-Dv", "a.tq", "nowhere"});
    // The 5,000 bytes are the size of the file that Folder wrote, counted although nothing was
    // stored.
    EXPECT_EQ(r.err, kClear + "    f\n" + kClear + "Wrote 5,000 bytes in 1 file(s).\n");
    // With -o there is no destination to name, so the archive is the sole path given.
    r = tarvik(f.dir.path(), {"-Do", "a.tq"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Tavolen_PTHREADed: DEFAULT_THREAD_COUNT: 8\n"), std::string::npos);
}

TEST(TarvikHeader, ChecksOfTheArchiveHeader)
{
    suite::TempDir dir;
    struct Case { std::string bytes; int exitCode; std::string err; };
    // The seventh character is the major version: a 2 there is refused with its own message, while
    // the eighth is free, as the accepted "1Z" shows. A chunk size of 536870912, which is 512 MiB,
    // is the last one allowed, and one more counts as corruption. Zero is accepted. Where the
    // header passes, the archive ends right behind it, and that is a normal end.
    const Case cases[] = {
        {"tarvik10\0\0", 255, fatalLine("Unexpected end of source file -- try the -R flag to recover")},
        {"", 255, fatalLine("Unexpected end of source file -- try the -R flag to recover")},
        {"tarvak10" + u64(524288), 255, fatalLine("Source file was not compressed with tarvik")},
        {"tarvik20" + u64(524288), 255, fatalLine("Version 2.x.x is required to decompress this file")},
        {"tarvik1Z" + u64(524288), 0, ""},
        {"tarvik10" + u64(536870912), 0, ""},
        {"tarvik10" + u64(536870913), 255, fatalLine("Source file is corrupted - try the -R flag to recover")},
        {"tarvik10" + u64(0), 0, ""},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("h.tq"), c.bytes);
        const suite::RunResult r = tarvik(dir.path(), {"-dT1", "h.tq", "."});
        // The size is shown because the header bytes hold NULs and would not print well.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.bytes.size();
        EXPECT_EQ(r.err, c.err);
    }
    const suite::RunResult missing = tarvik(dir.path(), {"-d", "nothing.tq", "."});
    EXPECT_EQ(missing.err, fatalLine("Error opening source file 'nothing.tq' - aborted"));
}

TEST(TarvikCompression, SourcesThatGiveNoFilesLeaveNoArchive)
{
    Folder f;
    // The folder does hold a file, so "sub" and "sub/" fail because they name the folder and no
    // pattern for what is in it, not because there is nothing to find.
    mkdir(f.path("sub").c_str(), 0777);
    writeFile(f.path("sub/x"), "x");
    for (const char* source : {"sub", "sub/", "nomatch*", "missing/*"}) {
        const suite::RunResult r = tarvik(f.dir.path(), {"-r", source, "a.tq"});
        EXPECT_EQ(r.exitCode, 255) << source;
        EXPECT_EQ(r.err, fatalLine("0 files found. Are you missing a search pattern such as '*'?")) << source;
        // The name a.tq is used for all four sources. An archive left by one of them would also
        // change the message of the next.
        EXPECT_FALSE(suite::fileExists(f.path("a.tq"))) << source;
    }
    writeFile(f.path("a.tq"), "keep");
    suite::RunResult r = tarvik(f.dir.path(), {"f", "a.tq"});
    EXPECT_EQ(r.err, fatalLine("Destination file 'a.tq' already exists"));
    // The message alone would not show whether the old file had been truncated before the check,
    // so its content is read back.
    EXPECT_EQ(readFile(f.path("a.tq")), "keep");
    r = tarvik(f.dir.path(), {"f", "nodir/a.tq"});
    EXPECT_EQ(r.err, fatalLine("Error creating destination file 'nodir/a.tq' - aborted"));
}

TEST(TarvikCompression, StandardOutputCarriesOnlyTheArchive)
{
    Folder f;
    ASSERT_EQ(tarvik(f.dir.path(), {"-T2", "f", "file.tq"}).exitCode, 0);
    // One archive was made with two workers and goes to a file, the other with five and goes to
    // standard output. They must be the same, byte for byte.
    const suite::RunResult r = tarvik(f.dir.path(), {"-oT5", "f"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, kBanner);
    EXPECT_EQ(r.out, readFile(f.path("file.tq")));

    // Restoring it reaches its end without a message.
    writeFile(f.path("piped.tq"), r.out);
    mkdir(f.path("out").c_str(), 0777);
    // The piped archive still carries the name "f", so the file appears under that name in the new
    // folder.
    const suite::RunResult back = tarvik(f.dir.path(), {"-d", "piped.tq", "out"});
    EXPECT_EQ(back.exitCode, 0);
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(back.out, kBanner);
    EXPECT_EQ(readFile(f.path("out/f")), readFile(f.path("f")));
}

// Closed standard streams are never taken by the archive (the messages of
// -v would land inside), and a banner or DEFAULT line
// that could not be written fails the run, with the archive or the restore
// it finished kept whole. With -o standard output is the data: a failed
// write there is the destination's failure.
TEST(TarvikStandardStreams, ClosedOrFullStreams)
{
    Folder f;
    // The larger file replaces the small one from Folder, and the reference archive is made from
    // it before any stream is closed.
    writeFile(f.path("f"), suite::pseudoText(300000, 2));
    ASSERT_EQ(tarvik(f.dir.path(), {"f", "ref.tq"}).exitCode, 0);
    const std::string archive = readFile(f.path("ref.tq"));
    const std::string text = readFile(f.path("f"));
    // These are the system's texts for ENOSPC, which writing to /dev/full brings about, and for
    // EBADF, which a closed descriptor gives.
    const std::string full = "standard output: No space left on device\n";
    const std::string closed = "standard output: Bad file descriptor\n";
    struct Case {
        const char* commandLine;
        int exitCode;
        std::string out, err;
        const char* made;          // the file the run leaves, if any
        const std::string* bytes;  // what it must hold
    };
    // A closed standard error loses the -v messages but does not fail the run. In the second row
    // all three streams are closed, and since open() hands out the lowest free descriptor, an
    // archive opened carelessly would land on 0, 1 or 2. Exit code 1 means the work was finished
    // and the text was lost; 255 means the data itself could not be read or written.
    const Case cases[] = {
        {"-v f a1.tq 2>&-", 0, kBanner, "", "a1.tq", &archive},
        {"-v f a2.tq <&- >&- 2>&-", 1, "", "", "a2.tq", &archive},
        {"f a3.tq >&-", 1, "", closed, "a3.tq", &archive},
        {"f a4.tq >/dev/full", 1, "", full, "a4.tq", &archive},
        {"-d ref.tq d2 >&-", 1, "", closed, "d2/f", &text},
        {"-d ref.tq d3 >/dev/full", 1, "", full, "d3/f", &text},
        {"-D ref.tq nowhere >/dev/full", 1, "", full, nullptr, nullptr},
        {"-D ref.tq nowhere >&-", 1, "", closed, nullptr, nullptr},
        {"-o f >/dev/full", 255, "", kBanner + fatalLine("Disk full while writing destination file"), nullptr, nullptr},
        {"-do ref.tq >/dev/full", 255, "", kBanner + fatalLine("Disk full while writing destination file"), nullptr,
         nullptr},
        {"-i name a5.tq <&-", 255, kBanner, fatalLine("Error reading source file '<stdin>'"), nullptr, nullptr},
    };
    // Restoring does not create the destination folder, and the two runs have one each so that the
    // second does not find the file of the first.
    for (const std::string folder : {"d2", "d3"})
        mkdir(f.path(folder).c_str(), 0777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // The redirections are shell syntax, so these runs need a shell between the test and the
        // program.
        const suite::RunResult r = throughShell(f.dir.path(), c.commandLine);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.made != nullptr) {
            // The comparison is wrapped in a bool, and the size is printed in place of the
            // content, which may be 300000 bytes.
            EXPECT_TRUE(readFile(f.path(c.made)) == *c.bytes) << readFile(f.path(c.made)).size() << " bytes";
        }
    }
    // The run that could not read its standard input had a destination named on the command line
    // and must not leave it behind.
    EXPECT_FALSE(suite::fileExists(f.path("a5.tq")));
    EXPECT_FALSE(suite::fileExists(f.path("nowhere")));
}

TEST(TarvikBenchmark, FilesItCannotMeasure)
{
    suite::TempDir dir;
    writeFile(dir.file("empty"), "");
    suite::RunResult r = tarvik(dir.path(), {"-m", "empty"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, fatalLine("File too large for benchmark"));
    // A source that cannot be opened has a message of its own, different from that for a file that
    // opens but is empty.
    r = tarvik(dir.path(), {"-m", "missing"});
    EXPECT_EQ(r.err, fatalLine("Error opening source file 'missing' - aborted"));
}
