// The archive format end to end: the bytes tarvik8 writes, and what it does
// with archives made by hand: truncations, markers, damaged chunks and
// names that try to leave the destination.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

const std::string kEndOfSource = "Unexpected end of source file -- try the -R flag to recover";
const std::string kCorrupted = "Source file is corrupted - try the -R flag to recover";
// Unlike the two messages above, this one does not suggest -R.
const std::string kDataError = "Data error, not recoverable";

// The offsets of the chunk records of the first file of an archive.
std::vector<uint64_t> chunkOffsets(const std::string& archive)
{
    // The walk starts behind the 16 header bytes. For the name "three" the first record is then at
    // 16 + 1 + 4 + 5 + 1 = 27: the F, four bytes that begin with the length, the name and its NUL.
    size_t at = 16;
    EXPECT_EQ(archive[at], 'F');
    const uint32_t nameLength = static_cast<uint8_t>(archive[at + 1]) | static_cast<uint8_t>(archive[at + 2]) << 8;
    at += 1 + 4 + nameLength + 1;
    std::vector<uint64_t> offsets;
    // A record is the 8-byte marker, the offset in 8 bytes, a checksum in 4, and from byte 20 on
    // the codec's chunk.
    while (archive.compare(at, 8, "NEWBNEWB") == 0) {
        uint64_t offset = 0;
        // The low byte is stored first, so the loop goes from the last byte down and shifts as it
        // goes.
        for (int i = 7; i >= 0; --i)
            offset = offset << 8 | static_cast<uint8_t>(archive[at + 8 + i]);
        offsets.push_back(offset);
        const uint8_t flags = static_cast<uint8_t>(archive[at + 20]);
        uint32_t size = static_cast<uint8_t>(archive[at + 21]);
        // Bit 2 in the chunk's first byte means a long header, with the size in four bytes;
        // without it the size is the single byte read above. The size covers the chunk with its
        // own header, so 20 + size leads to the next marker.
        if (flags & 2) {
            size = 0;
            for (int i = 3; i >= 0; --i)
                size = size << 8 | static_cast<uint8_t>(archive[at + 21 + i]);
        }
        at += 20 + size;
    }
    // Arriving exactly at the end marker confirms that the sizes were followed correctly through
    // the whole file.
    EXPECT_EQ(archive.compare(at, 16, "ENDSENDS" + u64(0)), 0);
    return offsets;
}

suite::RunResult restore(const suite::TempDir& dir, const std::string& archive, const std::string& flags = "-d")
{
    // An existing a.tq is overwritten, and mkdir may fail if the folder is already there, so the
    // helper does not mind being called again for the same folder.
    writeFile(dir.file("a.tq"), archive);
    mkdir(dir.file("out").c_str(), 0777);
    return tarvik(dir.path(), {flags, "a.tq", "out"});
}

} // namespace

TEST(TarvikFormat, OneEmptyFileIsTheThirtyNineByteExample)
{
    // The literal is full of NUL bytes, so its length is given: 16 for the header, 7 for the entry
    // and 8 for the marker make 31. The remaining 8 zero bytes are the number behind the marker.
    // The bytes 00 00 08 in the header are 0x080000, the default chunk size of 524288.
    const std::string example = std::string("tarvik10\0\0\x08\0\0\0\0\0F\x01\0\0\0a\0ENDSENDS", 31) + std::string(8, '\0');
    ASSERT_EQ(example.size(), 39u);
    suite::TempDir dir;
    writeFile(dir.file("a"), "");
    ASSERT_EQ(tarvik(dir.path(), {"a", "made.tq"}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("made.tq")), example);

    // A second folder is used so that the restored file can come from the example alone and not
    // from the source above.
    suite::TempDir other;
    const suite::RunResult r = restore(other, example);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readTree(other.file("out")), (std::map<std::string, std::string>{{"a", ""}}));
}

TEST(TarvikFormat, ChunkRecordsFollowFileOrderWhateverTheWorkerCount)
{
    suite::TempDir dir;
    const std::string three = suite::pseudoText(3 * 65536, 7);
    writeFile(dir.file("three"), three);
    writeFile(dir.file("two"), three.substr(0, 2 * 65536));
    // One byte more than a chunk: the second record, at offset 65536, holds a single byte.
    writeFile(dir.file("short"), three.substr(0, 65537));
    for (const char* threads : {"1", "3", "8", "64"}) {
        for (const char* name : {"three", "two", "short"}) {
            const std::string archive = std::string(name) + threads + ".tq";
            // -K64 makes the chunks 65536 bytes long. With 8 and 64 workers there are more workers
            // than chunks, and the order of the records must still hold.
            ASSERT_EQ(tarvik(dir.path(), {std::string("-K64T") + threads, name, archive}).exitCode, 0);
            const std::vector<uint64_t> offsets = chunkOffsets(readFile(dir.file(archive)));
            const std::vector<uint64_t> expected =
                std::string(name) == "three" ? std::vector<uint64_t>{0, 65536, 131072}
                                             : std::vector<uint64_t>{0, 65536};
            EXPECT_EQ(offsets, expected) << name << " -T" << threads;
        }
    }
    // The archive does not depend on the worker count.
    EXPECT_EQ(readFile(dir.file("three1.tq")), readFile(dir.file("three64.tq")));
}

TEST(TarvikFormat, HeaderOnlyArchiveRestoresNothing)
{
    suite::TempDir dir;
    const suite::RunResult r = restore(dir, ArchiveBuilder().str(), "-dv");
    EXPECT_EQ(r.exitCode, 0);
    // An archive may end right after its header, and the totals line is printed even then.
    EXPECT_EQ(r.err, kClear + "Wrote 0 bytes in 0 file(s).\n");
}

TEST(TarvikFormat, TruncationEndsNormallyOnlyBetweenEntries)
{
    ArchiveBuilder b(65536);
    // The set collects the lengths at which a cut leaves whole entries. The builder is asked for
    // its length after each step, so the numbers need not be worked out by hand.
    std::set<size_t> boundaries{b.str().size()};
    b.dir("d");
    boundaries.insert(b.str().size());
    // The second chunk starts at 28, the length of the first text. No boundary is noted between
    // the chunks or before the end marker, because a file without its end is cut short.
    b.file("x").chunk(0, "first chunk of x, some words").chunk(28, "second chunk").end();
    boundaries.insert(b.str().size());
    // The length before this step is already in the set, so an archive that ends while a folder is
    // still open counts as complete.
    b.leave();
    boundaries.insert(b.str().size());
    b.file("y").end();
    boundaries.insert(b.str().size());
    const std::string whole = b.str();

    suite::TempDir dir;
    // Sizes below 16 would cut the header itself, which the header test covers.
    for (size_t size = 16; size <= whole.size(); ++size) {
        writeFile(dir.file("t.tq"), whole.substr(0, size));
        // -D decodes everything but writes nothing, so the many runs need no folder and cannot get
        // in each other's way.
        const suite::RunResult r = tarvik(dir.path(), {"-DT1", "t.tq", "out"});
        if (boundaries.count(size)) {
            EXPECT_EQ(r.exitCode, 0) << size << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 255) << size;
            EXPECT_EQ(r.err, fatalLine(kEndOfSource)) << size;
        }
    }
}

TEST(TarvikFormat, MarkersAreKnownByTheirFirstByte)
{
    suite::TempDir dir;
    const std::string data = "data after an odd marker";
    const std::string chunk = codecChunk(data, 2);
    // Both markers have a wrong tail and a wrong number: offset 12345 for the first chunk and 99
    // at the end. The checksum and the chunk are real, and the file must come back whole.
    const std::string loose = ArchiveBuilder()
                                  .file("f")
                                  .bytes("Nxxxxxxx" + u64(12345) + u32(adler(chunk)) + chunk)
                                  .bytes("Eyyyyyyy" + u64(99))
                                  .str();
    suite::RunResult r = restore(dir, loose);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out/f")), data);

    suite::TempDir other;
    // Inside a file a marker must begin with N or E, so Z is a data error, and the file begun
    // before it is removed.
    r = restore(other, ArchiveBuilder().file("f").bytes("ZEWBNEWB" + u64(0)).str());
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, fatalLine(kDataError));
    EXPECT_FALSE(suite::fileExists(other.file("out/f")));

    suite::TempDir third;
    // Between entries an unknown first byte is reported as corruption, not as a data error.
    r = restore(third, ArchiveBuilder().bytes("Q").str());
    EXPECT_EQ(r.err, fatalLine(kCorrupted));
}

TEST(TarvikFormat, ChunksThatCannotBeWhatTheWriterMadeAreCorrupt)
{
    const std::string text = suite::pseudoText(3000, 5);
    std::string cut = codecChunk(text, 1);
    // The long header must be there because the lines below replace its four size bytes, 1 to 4.
    ASSERT_EQ(cut[0] & 3, 3);  // compressed, long header
    cut.resize(cut.size() / 2);
    const uint32_t cutSize = static_cast<uint32_t>(cut.size());
    // The size is rewritten to fit the shortened chunk. Otherwise the reader would take the
    // following bytes of the archive as part of it, and the decoder would not be what fails.
    cut.replace(1, 4, u32(cutSize));
    std::string levelZero = codecChunk("a chunk of a level no codec has", 1);
    // Bits 2 and 3 of the first byte hold the level, and clearing them gives level 0.
    levelZero[0] = static_cast<char>(levelZero[0] & ~0x0C);
    std::string tiny = codecChunk("abc", 1);
    tiny[1] = 5;

    struct Case { const char* what; uint64_t chunkSize; std::string codecBytes; std::string message; };
    // In the first row 3000 bytes of text unpack into an archive whose chunks may hold 2000. In
    // the last the limit is 1000 + 400 = 1400, and the chunk stores 2000 random bytes, so it is
    // refused for its stored size, with a different message.
    const Case cases[] = {
        {"restores more than a chunk", 2000, codecChunk(text, 2), kCorrupted},
        {"stream the decoder rejects", 524288, cut, kCorrupted},
        {"level 0", 524288, levelZero, kCorrupted},
        {"size below its header", 524288, tiny, kCorrupted},
        {"stored size beyond chunk size + 400", 1000, codecChunk(suite::pseudoRandomBytes(2000, 1), 1), kDataError},
    };
    for (const Case& c : cases) {
        suite::TempDir dir;
        // The good first chunk is 16 bytes long, which gives the bad one its offset. It also means
        // the failure comes in the middle of a file and not at its start.
        const std::string archive =
            ArchiveBuilder(c.chunkSize).file("f").chunk(0, "good first chunk").rawChunk(16, c.codecBytes).end().str();
        const suite::RunResult r = restore(dir, archive);
        EXPECT_EQ(r.exitCode, 255) << c.what;
        EXPECT_EQ(r.err, fatalLine(c.message)) << c.what;
        // The half-restored file is not left behind as if it were whole.
        EXPECT_FALSE(suite::fileExists(dir.file("out/f"))) << c.what;
    }
}

TEST(TarvikFormat, HostileNamesWriteNothingOutsideTheDestination)
{
    suite::TempDir dir;
    // The names below are built to reach this path, so its absence shows that they did not.
    const std::string outside = dir.file("outside");
    auto notRestored = [](const std::string& why, const std::string& name) {
        return kClear + "tarvik: " + why + " '" + name + "' - not restored\n";
    };
    // A name refused is said with its reason; the entries after it are
    // restored and the run fails at its end. A record that breaks the
    // archive's structure ends the run.
    struct Case { const char* what; std::string archive; int exitCode; std::string err; };
    const std::string longName(200000, 'n');
    // Refused names end with exit code 1, broken structure with 255. Backslashes count as
    // separators when looking for a parent directory. The name with a NUL is 16 bytes long and is
    // shown up to the NUL, as "a". Leaving more folders than were entered is a structural error,
    // as is the overlong name.
    const Case cases[] = {
        {"parent", ArchiveBuilder().file("../outside").chunk(0, "x").end().str(), 1,
         notRestored("Parent directory in name", "../outside")},
        {"nested parent", ArchiveBuilder().dir("d").file("../../outside").chunk(0, "x").end().leave().str(), 1,
         notRestored("Parent directory in name", "../../outside")},
        {"absolute", ArchiveBuilder().file(outside).chunk(0, "x").end().str(), 1,
         notRestored("Absolute name", outside)},
        {"parent directory", ArchiveBuilder().dir("..").file("outside").chunk(0, "x").end().leave().str(), 1,
         notRestored("Parent directory in name", "..")},
        {"drive", ArchiveBuilder().file("C:outside").chunk(0, "x").end().str(), 1,
         notRestored("Drive prefix in name", "C:outside")},
        {"backslash parent", ArchiveBuilder().file("..\\outside").chunk(0, "x").end().str(), 1,
         notRestored("Parent directory in name", "..\\outside")},
        {"backslash in a folder's name", ArchiveBuilder().dir("c\\..\\..").file("outside").end().leave().str(), 1,
         notRestored("Backslash in name", "c\\..\\..")},
        {"NUL", ArchiveBuilder().file(std::string("a\0/../../outside", 16)).chunk(0, "x").end().str(), 1,
         notRestored("NUL byte in name", "a")},
        {"no file name", ArchiveBuilder().file("d/").chunk(0, "x").end().str(), 1, notRestored("No file name in", "d/")},
        {"leave at the top", ArchiveBuilder().leave().file("outside").chunk(0, "x").end().str(), 255,
         fatalLine(kDataError)},
        {"leave twice", ArchiveBuilder().dir("d").leave().leave().file("outside").chunk(0, "x").end().str(), 255,
         fatalLine(kDataError)},
        {"too long", ArchiveBuilder().file(longName).chunk(0, "x").end().str(), 255, fatalLine(kDataError)},
    };
    for (const Case& c : cases) {
        for (const char* flags : {"-d", "-D", "-R"}) {
            mkdir(dir.file("dest").c_str(), 0777);
            // A harmless entry is put behind each archive to see whether the run goes on. The
            // substr drops the 16 header bytes of the second archive, so that its entry simply
            // continues the first.
            const std::string archive = c.archive + ArchiveBuilder().file("after").chunk(0, "after").end().str().substr(16);
            writeFile(dir.file("h.tq"), archive);
            const suite::RunResult r = tarvik(dir.path(), {flags, "h.tq", "dest"});
            EXPECT_EQ(r.exitCode, c.exitCode) << c.what << " " << flags;
            EXPECT_EQ(r.err, c.err) << c.what << " " << flags;
            EXPECT_FALSE(suite::fileExists(outside)) << c.what;
            auto tree = readTree(dir.path());
            // The archive and the folder "d", which some cases make rightfully, are taken out
            // before comparing, so that whatever else appears in the whole temporary folder is
            // noticed.
            tree.erase("h.tq");
            tree.erase("dest/d");
            // "after" is expected where a name was refused and the run went on, with -d and -R
            // alike. It is missing after a structural error, which ends the run before it, and
            // with -D, which writes nothing.
            const bool restored = c.exitCode == 1 && std::string(flags) != "-D";
            EXPECT_EQ(tree, restored ? (std::map<std::string, std::string>{{"dest", "<dir>"}, {"dest/after", "after"}})
                                     : (std::map<std::string, std::string>{{"dest", "<dir>"}}))
                << c.what << " " << flags;
            // Both are removed for the next round: without -f an "after" still in place would end
            // the run as an existing file. std::remove also deletes an empty folder here.
            std::remove(dir.file("dest/after").c_str());
            std::remove(dir.file("dest/d").c_str());
        }
    }
}

TEST(TarvikFormat, StandardOutputTakesEveryFileWhateverItsName)
{
    // As an archive of an earlier build could hold them: one name that
    // climbs, one with a drive prefix, between two plain ones.
    const std::string archive = ArchiveBuilder()
                                    .file("a").chunk(0, "one\n").end()
                                    .file("..\\x").chunk(0, "two\n").end()
                                    .file("c:notes.txt").chunk(0, "three\n").end()
                                    .file("z").chunk(0, "four\n").end()
                                    .str();
    suite::TempDir dir;
    writeFile(dir.file("a.tq"), archive);
    suite::RunResult r = tarvik(dir.path(), {"-do", "a.tq"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // No file is created from a name when the data goes to standard output, so the two names
    // refused below do no harm here, and the contents follow in archive order.
    EXPECT_EQ(r.out, "one\ntwo\nthree\nfour\n");
    mkdir(dir.file("dest").c_str(), 0777);
    r = tarvik(dir.path(), {"-d", "a.tq", "dest"});
    // The same archive restored into a folder fails with exit code 1, but "z", which comes after
    // both refused names, is still written.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, kClear + "tarvik: Parent directory in name '..\\x' - not restored\n" + kClear +
                         "tarvik: Drive prefix in name 'c:notes.txt' - not restored\n");
    EXPECT_EQ(readTree(dir.file("dest")), (std::map<std::string, std::string>{{"a", "one\n"}, {"z", "four\n"}}));
}

TEST(TarvikFormat, RestoringNeverOverwritesTheArchiveBeingRead)
{
    suite::TempDir dir;
    // The archive holds an entry with the archive's own name, so restoring into the same folder
    // aims at the file being read.
    const std::string archive = ArchiveBuilder().file("a.tq").chunk(0, "would replace the archive").end().str();
    writeFile(dir.file("a.tq"), archive);
    // Named, and as standard input redirected from the file.
    for (const std::string line : {"-df a.tq .", "-dif . < a.tq"}) {
        // -f would normally allow the replacement, so it does not lift this check. In the second
        // form the program is given no source name and has to recognise the file behind its
        // standard input.
        const suite::RunResult r = throughShell(dir.path(), line);
        EXPECT_EQ(r.exitCode, 255) << line;
        EXPECT_EQ(r.err, fatalLine("Destination file './a.tq' is also the source - aborted")) << line;
        // The archive must be unchanged, and no other file may have appeared beside it.
        EXPECT_EQ(readTree(dir.path()), (std::map<std::string, std::string>{{"a.tq", archive}})) << line;
    }
}
