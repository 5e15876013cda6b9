// Damaged archives: without -R the run ends; with -R the lost range is
// filled with "!" and restoring goes on from the next chunk marker.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

const std::string kNote =
    "\nNote: There may be more errors than listed. Files may be missing or placed\n"
    "in wrong directories and files may contain fragments of other files.\n";

// Builds an archive and remembers where the codec bytes of each chunk lie.
struct Damageable {
    ArchiveBuilder b;
    std::vector<size_t> chunkEnds;
    Damageable& file(const std::string& name) { b.file(name); return *this; }
    Damageable& chunk(uint64_t offset, const std::string& data)
    {
        b.chunk(offset, data);
        chunkEnds.push_back(b.str().size());
        return *this;
    }
    Damageable& end() { b.end(); return *this; }
    // The archive with the last byte of chunk k flipped: its sum fails.
    std::string damaged(size_t k) const
    {
        std::string s = b.str();
        s[chunkEnds[k] - 1] ^= 0x5A;
        return s;
    }
};

struct Restore {
    suite::TempDir dir;
    suite::RunResult run(const std::string& archive, const std::string& flags)
    {
        writeFile(dir.file("a.tq"), archive);
        mkdir(dir.file("out").c_str(), 0777);
        return tarvik(dir.path(), {flags, "a.tq", "out"});
    }
    std::string file(const std::string& name) { return readFile(dir.file("out/" + name)); }
    bool has(const std::string& name) { return suite::fileExists(dir.file("out/" + name)); }
};

} // namespace

TEST(TarvikRecovery, DamagedMiddleChunkIsFilledWithMarks)
{
    // Archived by tarvik itself: three chunks of 64 KiB and a second file.
    suite::TempDir src;
    const std::string big = suite::pseudoText(3 * 65536, 11);
    writeFile(src.file("big"), big);
    writeFile(src.file("next"), "the file after");
    ASSERT_EQ(tarvik(src.path(), {"-K64L1", "*", "a.tq"}).exitCode, 0);
    std::string archive = readFile(src.file("a.tq"));
    // The second chunk record starts at the second marker.
    const size_t second = archive.find("NEWBNEWB", archive.find("NEWBNEWB") + 8);
    ASSERT_NE(second, std::string::npos);
    archive[second + 20 + 40] ^= 0x01;

    Restore plain;
    suite::RunResult r = plain.run(archive, "-d");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, fatalLine("Source file is corrupted - try the -R flag to recover"));
    EXPECT_FALSE(plain.has("big"));

    const std::string report = kClear + "65,536 bytes at offset 65,536 bad - replaced with '!'\n\n";
    Restore recovered;
    r = recovered.run(archive, "-Rv");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, kClear + "    big\n" + report + kClear + "    next\n" + kClear +
                         "Wrote 196,622 bytes in 2 file(s) of which 65,536 bytes are bad\n" + kNote);
    const std::string expected = big.substr(0, 65536) + std::string(65536, '!') + big.substr(131072);
    EXPECT_EQ(recovered.file("big"), expected);
    EXPECT_EQ(recovered.file("next"), "the file after");

    // Testing with recovery reports the same and writes nothing.
    Restore tested;
    r = tested.run(archive, "-DR");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, report);
    EXPECT_EQ(readTree(tested.dir.file("out")).size(), 0u);
}

TEST(TarvikRecovery, ScanThatRunsIntoTheNextFile)
{
    const std::string a1(1000, 'a'), a2 = "second chunk of a", b1 = "first of b ", b2 = "second of b";
    {
        // The only chunk of a lost: the next file's chunks go into it.
        Damageable d;
        d.file("a").chunk(0, a1).end().file("b").chunk(0, b1).chunk(b1.size(), b2).end();
        Restore r;
        const suite::RunResult run = r.run(d.damaged(0), "-R");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, kClear + "0 bytes at offset 0 bad - replaced with '!'\n\n");
        EXPECT_EQ(r.file("a"), b1 + b2);
        EXPECT_FALSE(r.has("b"));
    }
    {
        // The last chunk of a lost, the next file starting at offset 0.
        Damageable d;
        d.file("a").chunk(0, a1).chunk(a1.size(), a2).end().file("b").chunk(0, b1).end();
        Restore r;
        const suite::RunResult run = r.run(d.damaged(1), "-R");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, kClear + "Data from other files may be appended to this file\n\n");
        EXPECT_EQ(r.file("a"), a1 + b1);
    }
    {
        // Damage in the archive's last chunk: no marker follows. What was
        // restored before stays.
        Damageable d;
        d.file("a").chunk(0, a1).chunk(a1.size(), a2).end();
        Restore r;
        const suite::RunResult run = r.run(d.damaged(1), "-R");
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.err, fatalLine("Unexpected end of source file - destination data and/or files missing"));
        EXPECT_EQ(r.file("a"), a1);
    }
}

TEST(TarvikRecovery, UnknownTagsAreNotRecovered)
{
    Restore r;
    const suite::RunResult run = r.run(ArchiveBuilder().file("a").chunk(0, "x").end().bytes("X").str(), "-R");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, fatalLine("Source file is corrupted - try the -R flag to recover"));
    // The file restored completely before the failure stays.
    EXPECT_EQ(r.file("a"), "x");
}

TEST(TarvikRecovery, OffsetsPastAnyFileAreDamage)
{
    // 2^64 - 4,914,959,908,100,440,064: read as signed, a position before
    // the file's start. No file reaches 2^63 bytes.
    const uint64_t outside = 13531784165609111552u;
    const std::string a1(1000, 'a'), a2 = "second chunk of a", b1 = "all of b";
    struct Case {
        const char* what;
        bool farChunkDamaged; // the first chunk that claims the offset outside
        bool goodChunkFollows; // else a second chunk outside
        bool nextFile;
        int exitCode;
        std::string err;
        std::string a, b; // b empty: not restored
    };
    const Case cases[] = {
        {"two records outside the file, then the archive's end", true, false, false, 255,
         fatalLine("Unexpected end of source file - destination data and/or files missing"), "", ""},
        {"two records outside the file, then the next file", true, false, true, 0,
         kClear + "0 bytes at offset 0 bad - replaced with '!'\n\n", b1, ""},
        {"a whole chunk outside the file, then the lost chunk's successor", false, true, true, 0,
         kClear + "1,000 bytes at offset 0 bad - replaced with '!'\n\n", std::string(1000, '!') + a2, b1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Damageable d;
        d.file("a").chunk(0, a1).chunk(outside, a2).chunk(c.goodChunkFollows ? a1.size() : outside, a2).end();
        if (c.nextFile)
            d.file("b").chunk(0, b1).end();
        std::string archive = d.damaged(0);
        if (c.farChunkDamaged)
            archive[d.chunkEnds[1] - 1] ^= 0x5A;
        Restore r;
        const suite::RunResult run = r.run(archive, "-R");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(r.file("a"), c.a);
        EXPECT_EQ(r.has("b"), !c.b.empty());
        if (!c.b.empty()) {
            EXPECT_EQ(r.file("b"), c.b);
        }
    }
}
