// Parvell run as a user runs it: one file name, compress or decompress by
// its extension, report lines on standard output.
#include "blocktext/qv_format.h"
#include "tests/blocktext/expected_pool.h"
#include "tests/support/output_target.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counted in newline characters. after_banner skips this many, so a banner that grows or shrinks
// by a line shifts the text every exact report comparison starts from.
const int kBannerLines = 109;
const char kUsage[] = "\nUsage: Parvell textfilename\n"
                      "Example1: Parvell The_Little_Match_Girl.txt\n"
                      "Example2: Parvell The_Little_Match_Girl.txt.QV\n"
                      "Note: When the extension is not .QV then compression is commenced otherwise decompression.\n";

// The program runs inside the test's directory, so args are bare names there while the tests reach
// the same files through dir.file. The full-disk test is the one caller that passes a size_limit
// other than -1.
suite::RunResult run_parvell(const suite::TempDir& dir, std::vector<std::string> args, int64_t size_limit = -1)
{
    suite::RunOptions o;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    o.fileSizeLimit = size_limit;
    return suite::runProgram("Parvell", o);
}

// What follows the banner.
std::string after_banner(const std::string& out)
{
    size_t at = 0;
    for (int line = 0; line < kBannerLines && at != std::string::npos; ++line)
        at = out.find('\n', at) + 1;
    return out.substr(at);
}

// Finds the piece anywhere, so it proves that a line was printed but not where. Tests that care
// about the place compare after_banner or use ends_with.
bool has(const std::string& out, const std::string& piece)
{
    return out.find(piece) != std::string::npos;
}

bool ends_with(const std::string& out, const std::string& piece)
{
    // The length test must come first: the subtraction is unsigned and would wrap to a huge offset
    // when out is shorter than piece.
    return out.size() >= piece.size() && out.compare(out.size() - piece.size(), piece.size(), piece) == 0;
}

// Reads a little-endian number of up to four bytes, going from the highest byte down. The bytes 01
// 02 00 read with a length of 3 give 0, then 2, then 2 * 256 + 1 = 513. The cast to uint8_t keeps
// bytes from 0x80 up from being sign-extended into the bits above them. The caller must know that
// the string reaches at + bytes.
uint32_t le(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(k)]);
    return v;
}

using parvell_test::expected_pool;

// Checks every field of a QV file against the text it came from.
void expect_qv_layout(const std::string& text, const std::string& qv, const std::string& bb)
{
    // The offsets used below: 270 bytes of header text, the order at 270, the text size at 271,
    // the pool length at 275 and the pool from 279. After the pool come three bytes for each whole
    // block of the text, then the text's last n % 7 bytes as they are.
    const size_t n = text.size();
    // An assertion that fails here leaves this helper, not the test that called it. It has to
    // precede the fixed-offset reads, which would otherwise run past a short file.
    ASSERT_GE(qv.size(), 279u);
    EXPECT_EQ(qv.substr(0, 270), parvell::qv_header());
    EXPECT_EQ(static_cast<uint8_t>(qv[270]), 7);
    EXPECT_EQ(le(qv, 271, 4), n);
    const uint32_t pool_length = le(qv, 275, 4);
    EXPECT_EQ(pool_length, bb.size());
    // For "abcdefgabcdef", 13 bytes, the pool holds 7 distinct blocks or 49 bytes. One triad and 6
    // literals follow, so the file must be 279 + 49 + 3 + 6 = 337 bytes long. With the length
    // settled, the reads in the loop stay inside the file.
    ASSERT_EQ(qv.size(), 279 + pool_length + 3 * (n / 7) + n % 7);
    EXPECT_TRUE(qv.substr(279, pool_length) == bb);
    for (size_t c = 0; c < n / 7; ++c) {
        // A triad holds the number of a block in the pool, not a byte offset, hence the
        // multiplication by 7. It is checked against the pool length before it is used as a
        // position, because substr throws when it starts past the end.
        const uint32_t index = le(qv, 279 + pool_length + 3 * c, 3);
        ASSERT_LT(index * 7, pool_length);
        ASSERT_EQ(bb.substr(index * 7, 7), text.substr(c * 7, 7)) << "block " << c;
    }
    // When the length is a multiple of 7 both sides start at their end and compare as empty
    // strings.
    EXPECT_EQ(qv.substr(qv.size() - n % 7), text.substr(n - n % 7));
}

// Compresses text under the given name and returns the QV file's bytes. Because it returns a value
// it can't use the ASSERT macros, so a failed run is recorded and the test goes on. The text, its
// QV file and BB007.txt stay in dir, and a later call there replaces BB007.txt.
std::string qv_of(const suite::TempDir& dir, const std::string& name, const std::string& text)
{
    suite::writeFile(dir.file(name), text);
    const suite::RunResult r = run_parvell(dir, {name});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return suite::readFile(dir.file(name + ".QV"));
}

} // namespace

TEST(ParvellProgram, UsageAfterTheBanner)
{
    suite::TempDir dir;
    // No name and one name too many are both answered with the usage text and exit code 1.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"a", "b"}}) {
        const suite::RunResult r = run_parvell(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        // The five are the newlines of kUsage, its leading one included.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kBannerLines + 5);
        EXPECT_EQ(r.out.rfind("Quorvantel_Quorvantellius_Brindlevast", 0), 0u);
        EXPECT_TRUE(has(r.out, "32bit/64bit rev.2"));
        EXPECT_EQ(after_banner(r.out), kUsage);
    }
}

TEST(ParvellProgram, RoundTripsKeepTheBbFileAndTheLayout)
{
    // All samples share one directory, so each run has to replace the BB007.txt of the sample
    // before it. The empty, one-byte and six-byte samples must do so with an empty pool.
    suite::TempDir dir;
    std::string every_byte;
    // Four passes over 0 to 255 make 1024 bytes. Their 1018 windows of 7 bytes repeat after 256,
    // so the pool holds 256 blocks, starting with each byte value once. Blocks that begin at 0x80
    // or above show whether the sort treats bytes as unsigned.
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            every_byte.push_back(static_cast<char>(b));
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"empty", ""},
        {"one", "x"},
        {"six", "abcdef"},
        {"seven", "abcdefg"},
        {"eight", "abcdefgh"},
        {"thirteen", "abcdefgabcdef"},
        {"random", suite::pseudoRandomBytes(30000, 1)},
        {"text", suite::pseudoText(2 << 20, 2)},
        {"same", std::string(1000, 'z')},
        // Long runs of one block, and the text ending on its highest block.
        {"runs", std::string(9000, 'a') + suite::pseudoText(12000, 3) + std::string(6000, 'b') + std::string(9, '\xff')},
        {"bytes", every_byte},
    };
    for (const auto& [name, text] : samples) {
        const std::string file = name + ".txt";
        suite::writeFile(dir.file(file), text);
        const suite::RunResult c = run_parvell(dir, {file});
        ASSERT_EQ(c.exitCode, 0) << name << c.out;
        const std::string report = after_banner(c.out);
        const long n = static_cast<long>(text.size());
        // A text of n bytes has n - 7 + 1 windows of 7 bytes. Below 7 bytes there are none, and
        // without the clamp the empty text would expect -6 pointers.
        const long pointers = std::max(0L, n - 6);
        const std::string bb = suite::readFile(dir.file("BB007.txt"));
        const long distinct = static_cast<long>(bb.size() / 7);
        EXPECT_EQ(report.rfind("\nAllocating 384MB ... OK\n\nEnforcing BB order 7 ...\nSize of incoming file or Strnglen: " +
                                   std::to_string(n) + "\n\nSorting " + std::to_string(pointers) +
                                   " Pointers to Building-Blocks 7 chars in size ...\n",
                               0),
                  0u)
            << name << report;
        EXPECT_TRUE(has(report, "Writing Sorted Building-Blocks to BB007.txt ...\nPatternlen:7|" + std::to_string(n) +
                                    "-7+1|linecounterRL:" + std::to_string(distinct) + "|" +
                                    std::to_string(pointers - distinct) + "\n"))
            << name << report;
        // The gain leaves out the fixed 279 bytes before the pool. For 1000 times 'z' it is 1000 -
        // 3 * 142 - 7 - 6 = 561, though the file is 718 bytes long. It can be negative: the 1024
        // bytes of every_byte have 256 distinct blocks, which gives 1024 - 438 - 1792 - 2 = -1208.
        const long gain = n - 3 * (n / 7) - distinct * 7 - n % 7;
        EXPECT_TRUE(has(report, "(Strnglen%Patternlen)): " + std::to_string(gain) +
                                    "\n\nMaximum compression (or minimum expansion) for order: 7\n\nCreating " + file +
                                    ".QV ...\n\nParvell .QV dumping time: "))
            << name;
        EXPECT_TRUE(has(report, " clocks\nParvell total time: ")) << name;
        // expected_pool makes a string for each position of the text, so it is kept to the smaller
        // samples. The large one is still checked block by block in expect_qv_layout.
        if (text.size() <= 30000) {
            EXPECT_TRUE(bb == expected_pool(text)) << name;
        }
        const std::string qv = suite::readFile(dir.file(file + ".QV"));
        expect_qv_layout(text, qv, bb);

        // With the text moved away, the file read back below can only be the one the decompression
        // wrote.
        ASSERT_EQ(rename(dir.file(file).c_str(), dir.file(file + ".orig").c_str()), 0);
        const suite::RunResult d = run_parvell(dir, {file + ".QV"});
        // An exit status of -1 reaches the caller as its low eight bits, 255.
        ASSERT_EQ(d.exitCode, 255) << name << d.out;  // the benchmark's own end
        // The comparison sits inside EXPECT_TRUE so that a mismatch doesn't print two whole texts,
        // which EXPECT_EQ would do.
        EXPECT_TRUE(suite::readFile(dir.file(file)) == text) << name;
        const std::string back = after_banner(d.out);
        EXPECT_EQ(back.rfind("\nAllocating 384MB ... OK\n\nQuorvantel Quorvantellius is decompressing " + file +
                                 " ...\nAllocating 256MB for BBs pool + 384MB for RAM-to-RAM decompression ... OK\n"
                                 "BBs order: 7\nOriginal file size: " +
                                 std::to_string(n) + "\nBBs pool size: " + std::to_string(bb.size()) +
                                 "\n\nDecompression to RAM without Dumping to DRIVE time: ",
                             0),
                  0u)
            << name << back;
        // The measured times and speeds differ from run to run, so these pieces are the fixed text
        // between them. Each is searched for from the start of the report, so their order among
        // themselves is not checked.
        for (const char* line : {" clocks\nDecompression to RAM without Dumping to DRIVE performance: ",
                                 " MB/s\nTotal time: ",
                                 " clocks\n\nBenchmarking 'memcpy' by copying 197MB (ZUNO.TXT size) ten times ...\n"
                                 "Quorvantel says for 'memcpy' performance: ",
                                 " MB/s\nQuorvantel says for Decompression Ratio: "})
            EXPECT_TRUE(has(back, line)) << name << line;
        EXPECT_EQ(back.substr(back.size() - 2), "%\n");
    }
}

TEST(ParvellProgram, TinyTextsAndRepeats)
{
    suite::TempDir dir;
    const suite::RunResult six = [&] {
        suite::writeFile(dir.file("s"), "abcdef");
        return run_parvell(dir, {"s"});
    }();
    EXPECT_TRUE(has(six.out, "Allocated memory for pointers-to-words in MB: 1\n"));
    EXPECT_TRUE(has(six.out, "linecounterRL:0|0\n"));
    EXPECT_EQ(suite::readFile(dir.file("BB007.txt")), "");
    // Six bytes hold no whole block: no pool, no triads, just 279 + 6 literals.
    EXPECT_EQ(suite::readFile(dir.file("s.QV")).size(), 285u);

    const std::string seven = qv_of(dir, "t", "abcdefg");
    ASSERT_EQ(seven.size(), 279u + 7 + 3);
    // The pool takes 279 to 285, so the single triad starts at 286. It names block 0, the one
    // block there is.
    EXPECT_EQ(seven.substr(286), std::string(3, '\0'));

    // 353 equal bytes make 50 whole blocks and 3 literals. Their windows are all the same, so the
    // pool is one block of 7 bytes and the 50 triads are 150 zero bytes.
    const std::string same = qv_of(dir, "z", std::string(7 * 50 + 3, 'q'));
    ASSERT_EQ(le(same, 275, 4), 7u);
    EXPECT_EQ(same.substr(286, 150), std::string(150, '\0'));
}

TEST(ParvellProgram, NamesSelectTheModeAndTheRestoredFile)
{
    suite::TempDir dir;
    // These bytes are stored again below under other names. The restored file is called after the
    // QV file's current name, not after the name the text had when it was compressed.
    const std::string qv = qv_of(dir, "a", "some text for the names");
    suite::writeFile(dir.file("b.qv"), qv);  // lower case still decompresses
    EXPECT_EQ(run_parvell(dir, {"b.qv"}).exitCode, 255);
    EXPECT_EQ(suite::readFile(dir.file("b")), "some text for the names");

    suite::writeFile(dir.file("cqv"), "no dot: compressed");
    EXPECT_EQ(run_parvell(dir, {"cqv"}).exitCode, 0);
    EXPECT_TRUE(suite::fileExists(dir.file("cqv.QV")));
    // A name shorter than the three characters of ".QV" has to be handled without looking before
    // its start.
    suite::writeFile(dir.file("ab"), "two characters");
    EXPECT_EQ(run_parvell(dir, {"ab"}).exitCode, 0);
    EXPECT_TRUE(suite::fileExists(dir.file("ab.QV")));

    suite::writeFile(dir.file("a.txt.QV"), qv);
    EXPECT_EQ(run_parvell(dir, {"a.txt.QV"}).exitCode, 255);
    EXPECT_EQ(suite::readFile(dir.file("a.txt")), "some text for the names");

    // Cutting ".QV" leaves ".QV": it would restore over itself.
    suite::writeFile(dir.file(".QV"), qv);
    const suite::RunResult self = run_parvell(dir, {".QV"});
    EXPECT_EQ(self.exitCode, 1);
    EXPECT_TRUE(has(self.out, "Parvell: restoring .QV would overwrite it"));
    EXPECT_EQ(suite::readFile(dir.file(".QV")), qv);

    // The same through a second name of one file.
    suite::writeFile(dir.file("h.QV"), qv);
    // A hard link: the names differ but both lead to one file, so comparing names would not find
    // the clash.
    ASSERT_EQ(link(dir.file("h.QV").c_str(), dir.file("h").c_str()), 0);
    EXPECT_EQ(run_parvell(dir, {"h.QV"}).exitCode, 1);
    EXPECT_EQ(suite::readFile(dir.file("h.QV")), qv);

    // A text named as the BB file, or as its own QV file, stays as it is.
    suite::writeFile(dir.file("BB007.txt"), "a text under the BB file's name");
    // The timing line stands before the refusal, so the sort has already run when the clash with
    // the BB file is found.
    const suite::RunResult bb = run_parvell(dir, {"BB007.txt"});
    EXPECT_EQ(bb.exitCode, 1);
    EXPECT_TRUE(has(bb.out, " clocks\nParvell: BB007.txt is the input itself; it is not overwritten\n")) << bb.out;
    EXPECT_EQ(suite::readFile(dir.file("BB007.txt")), "a text under the BB file's name");
    // The link has to be made before the rename takes the old name away. After both steps g and
    // g.QV are one file and no BB007.txt is left, so the run gets past the BB file and meets the
    // clash at its QV file.
    ASSERT_EQ(link(dir.file("BB007.txt").c_str(), dir.file("g.QV").c_str()), 0);
    ASSERT_EQ(rename(dir.file("BB007.txt").c_str(), dir.file("g").c_str()), 0);
    const suite::RunResult own_qv = run_parvell(dir, {"g"});
    EXPECT_EQ(own_qv.exitCode, 1);
    EXPECT_TRUE(has(own_qv.out, "Parvell: g.QV is the input itself; it is not overwritten\n")) << own_qv.out;
    EXPECT_EQ(suite::readFile(dir.file("g")), "a text under the BB file's name");
}

TEST(ParvellProgram, DamagedQvFilesWriteNothing)
{
    suite::TempDir dir;
    const std::string text = "a text of some length, seven by seven.";
    const std::string qv = qv_of(dir, "t", text);
    const size_t pool_length = le(qv, 275, 4);
    // This marker stands where the restored text would go. A refused run that opened its output
    // too early would destroy it.
    suite::writeFile(dir.file("t"), "keep me");

    // Each call writes t.QV anew, so cases don't build on each other. The last bytes given stay on
    // disk, and a test may run them once more to look at the message in full.
    const auto expect_refused = [&](const std::string& bytes, const std::string& what) {
        suite::writeFile(dir.file("t.QV"), bytes);
        const suite::RunResult r = run_parvell(dir, {"t.QV"});
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_TRUE(has(r.out, "Parvell: t.QV is not a QV file that can be restored: ")) << what << r.out;
        EXPECT_EQ(suite::readFile(dir.file("t")), "keep me") << what;
    };
    // Every cut is refused by the checks the program makes first; a few of
    // them, one in each part of the file, go through the program itself.
    for (size_t cut = 0; cut < qv.size(); ++cut) {
        parvell::QvFields fields;
        // Bytes past the cut stay zero, so the check sees a full-length buffer together with the
        // shorter file size. For cuts of kPoolOffset and more the buffer is the undamaged start,
        // and the size alone must cause the refusal.
        uint8_t start[parvell::kPoolOffset] = {};
        memcpy(start, qv.data(), std::min(cut, parvell::kPoolOffset));
        EXPECT_NE(parvell::check_qv_start(start, cut, fields), "") << "cut at " << cut;
    }
    // The cuts fall in the header text and on its end, before and after the last field byte, in
    // the middle of the pool, one byte into the first triad and just before the last literal.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{269}, size_t{270}, size_t{278}, size_t{279}, 279 + pool_length / 2,
                       279 + pool_length + 1, qv.size() - 1})
        expect_refused(qv.substr(0, cut), "cut at " + std::to_string(cut));
    expect_refused(qv + "x", "one byte more");

    struct Flip {
        size_t at;
        char to;
        const char* what;
    };
    // The text has 38 bytes, so the file has 5 triads and 3 literals, and the pool has 32 distinct
    // blocks or 224 bytes. Order 6 fails because 224 is no multiple of 6. A size of 39 needs one
    // literal more than the file has. A pool longer by 7 is still whole blocks but no longer fits
    // the file's length. The last two rows leave the sizes right and spoil the first triad: its
    // high byte adds 65536, and its low byte becomes 32 where 31 is the highest block.
    const Flip flips[] = {
        {0, '(', "header start"},
        {150, '#', "header middle"},
        {269, 'A', "byte 26"},
        {270, 0, "order 0"},
        {270, 9, "order 9"},
        {270, 6, "order 6"},
        {271, static_cast<char>(qv[271] + 1), "size"},
        {274, 1, "size high byte"},
        {275, static_cast<char>(qv[275] + 7), "pool length"},
        {278, static_cast<char>(0x80), "pool length high byte"},
        {279 + pool_length + 2, 1, "triad far past the pool"},
        {279 + pool_length, static_cast<char>(pool_length / 7), "triad just past the pool"},
    };
    for (const Flip& f : flips) {
        std::string bad = qv;
        bad[f.at] = f.to;
        expect_refused(bad, f.what);
    }
    // The pool must hold distinct blocks in ascending order: two blocks
    // swapped, one repeated, or one bit that lowers a block below the one
    // before it.
    std::string swapped = qv;
    // Both replacements copy from the untouched qv. Taking the second from swapped would copy back
    // the block just written and leave a repeat instead of a swap.
    swapped.replace(279, 7, qv, 279 + 7, 7);
    swapped.replace(279 + 7, 7, qv, 279, 7);
    expect_refused(swapped, "pool blocks swapped");
    // t.QV still holds the swapped pool from the call above. This second run looks at the end of
    // the output, which names the first block that is not above its predecessor.
    const suite::RunResult r = run_parvell(dir, {"t.QV"});
    EXPECT_TRUE(ends_with(r.out, "BBs pool size: " + std::to_string(pool_length) +
                                     "\nParvell: t.QV is not a QV file that can be restored: its pool is out of "
                                     "order: BB 1 is not above BB 0\n"))
        << r.out;
    std::string repeated = qv;
    // Block 1 is copied over block 2. Equal neighbours must be refused as well, since the order is
    // strict.
    repeated.replace(279 + 14, 7, qv, 279 + 7, 7);
    expect_refused(repeated, "pool block repeated");
    // The last block begins with a letter, which becomes a digit.
    const size_t last = 279 + pool_length - 7;
    std::string lowered = qv;
    // Clearing 0x40 turns a letter into a character below the letters. The highest block here is
    // "y seven", and its 'y', 0x79, becomes '9', 0x39.
    lowered[last] = static_cast<char>(lowered[last] & ~0x40);
    // Makes sure that the change really puts the block below the one before it; otherwise the
    // refusal expected next would have no cause.
    ASSERT_LT(lowered.compare(last, 7, qv, last - 7, 7), 0);
    expect_refused(lowered, "pool block lowered by one bit");
    EXPECT_FALSE(suite::fileExists(dir.file("BB007.txt.QV")));
}

TEST(ParvellProgram, EveryReadableOrderRestores)
{
    suite::TempDir dir;
    // Written by hand: order 1 (pool "ab") and order 8 (pool of one block).
    const auto qv = [](uint32_t order, const std::string& pool, const std::string& triads, const std::string& literals,
                       uint32_t size) {
        std::string s = parvell::qv_header();
        s.push_back(static_cast<char>(order));
        // The text size comes first, then the pool length, each with its lowest byte first.
        for (uint32_t v : {size, static_cast<uint32_t>(pool.size())})
            for (int k = 0; k < 4; ++k)
                s.push_back(static_cast<char>(v >> (8 * k)));
        return s + pool + triads + literals;
    };
    // The triads 1, 0, 1 pick 'b', 'a', 'b'. The explicit length of 9 is needed because the string
    // constructor would otherwise stop at the first zero byte.
    suite::writeFile(dir.file("one.QV"), qv(1, "ab", std::string("\1\0\0\0\0\0\1\0\0", 9), "", 3));
    EXPECT_EQ(run_parvell(dir, {"one.QV"}).exitCode, 255);
    EXPECT_EQ(suite::readFile(dir.file("one")), "bab");
    // Two triads of 0 repeat the single block, so the size is 2 * 8 + 3 = 19.
    suite::writeFile(dir.file("eight.QV"), qv(8, "12345678", std::string("\0\0\0\0\0\0", 6), "xyz", 19));
    EXPECT_EQ(run_parvell(dir, {"eight.QV"}).exitCode, 255);
    EXPECT_EQ(suite::readFile(dir.file("eight")), "1234567812345678xyz");
}

TEST(ParvellProgram, FailuresExitOne)
{
    suite::TempDir dir;
    const suite::RunResult missing = run_parvell(dir, {"nosuch.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(after_banner(missing.out), "Parvell: Can't open file nosuch.txt \n");

    // Just over the limit, without writing 384MB: a sparse file.
    FILE* big = fopen(dir.file("big").c_str(), "wb");
    ASSERT_NE(big, nullptr);
    // 384 * 1024 * 1024 is 402,653,184, so this is one byte over the limit.
    ASSERT_EQ(ftruncate(fileno(big), 402653185), 0);
    fclose(big);
    const suite::RunResult too_big = run_parvell(dir, {"big"});
    EXPECT_EQ(too_big.exitCode, 1);
    EXPECT_TRUE(has(too_big.out, "Parvell: File cannot be loaded, it exceeds 384MB limit.\n"));
    EXPECT_FALSE(suite::fileExists(dir.file("big.QV")));

    // Outputs whose names are taken by folders.
    suite::writeFile(dir.file("t"), "a text to compress and restore");
    // A folder can't be opened for writing whatever rights the user has, so this failure doesn't
    // depend on who runs the test.
    ASSERT_EQ(mkdir(dir.file("t.QV").c_str(), 0700), 0);
    const suite::RunResult no_qv = run_parvell(dir, {"t"});
    EXPECT_EQ(no_qv.exitCode, 1);
    EXPECT_TRUE(ends_with(no_qv.out, "\nCreating t.QV ...\nParvell: Can't open file t.QV \n")) << no_qv.out;
    ASSERT_EQ(rmdir(dir.file("t.QV").c_str()), 0);

    // With the folder gone the same command succeeds, and it leaves the t.QV that the next step
    // decompresses.
    ASSERT_EQ(run_parvell(dir, {"t"}).exitCode, 0);
    ASSERT_EQ(rename(dir.file("t").c_str(), dir.file("t.orig").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("t").c_str(), 0700), 0);
    const suite::RunResult no_text = run_parvell(dir, {"t.QV"});
    EXPECT_EQ(no_text.exitCode, 1);
    EXPECT_TRUE(has(no_text.out, "\nParvell: Can't open file t \n")) << no_text.out;
    ASSERT_EQ(rmdir(dir.file("t").c_str()), 0);

    // Earlier runs in this directory left a BB007.txt, which must go before a folder can take its
    // name.
    ASSERT_EQ(remove(dir.file("BB007.txt").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("BB007.txt").c_str(), 0700), 0);
    const suite::RunResult no_bb = run_parvell(dir, {"t.orig"});
    EXPECT_EQ(no_bb.exitCode, 1);
    EXPECT_TRUE(has(no_bb.out, " clocks\nParvell: Can't create file BB007.txt\n")) << no_bb.out;
    // The BB file is written before the QV file, so a failure there ends the run with no QV file
    // made.
    EXPECT_FALSE(suite::fileExists(dir.file("t.orig.QV")));
}

// Both modes take the input's length from its end position: anything but a
// regular file is refused before a file is made, and a FIFO is not even
// waited on. A link to a text is the text.
TEST(ParvellProgram, InputsThatAreNotRegularFilesAreRefused)
{
    suite::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("folder.QV").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.file("idle").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("idle.QV").c_str(), 0600), 0);
    // A FIFO with text waiting in it: its writer is this test.
    ASSERT_EQ(mkfifo(dir.file("fed").c_str(), 0600), 0);
    // Opened for reading and writing, the FIFO has both ends held by this test, so the open
    // doesn't wait for a reader and the bytes stay queued. Opening for writing alone with
    // O_NONBLOCK would fail while nobody reads.
    const int fed = open(dir.file("fed").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fed, 0);
    ASSERT_EQ(write(fed, "some text to compress\n", 22), 22);
    for (const std::string name : {"folder", "folder.QV", "idle", "idle.QV", "fed", "/dev/zero"}) {
        const suite::RunResult r = run_parvell(dir, {name});
        EXPECT_EQ(r.exitCode, 1) << name;
        // The comparison covers all that follows the banner, so the refusal comes before any
        // allocation or loading line.
        EXPECT_EQ(after_banner(r.out), name + ": not a regular file\n") << name;
    }
    close(fed);
    EXPECT_FALSE(suite::fileExists("/dev/zero.QV"));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    // The listing is exact: a BB007.txt, a QV file or a temporary file made by one of the refused
    // runs would show up as an extra name.
    EXPECT_EQ(names, (std::set<std::string>{"fed", "folder", "folder.QV", "idle", "idle.QV"}));

    const std::string text = suite::pseudoText(5000, 3);
    const std::string qv_file = qv_of(dir, "t", text);
    // The output takes the link's name, not its target's, so link.QV appears beside t.QV with the
    // same bytes.
    ASSERT_EQ(symlink("t", dir.file("link").c_str()), 0);
    ASSERT_EQ(run_parvell(dir, {"link"}).exitCode, 0);
    EXPECT_TRUE(suite::readFile(dir.file("link.QV")) == qv_file);
    // Restoring through this link writes back, the link's name without its ending, and leaves t
    // alone.
    ASSERT_EQ(symlink("t.QV", dir.file("back.QV").c_str()), 0);
    EXPECT_EQ(run_parvell(dir, {"back.QV"}).exitCode, 255);
    EXPECT_TRUE(suite::readFile(dir.file("back")) == text);
}

// The report lines are the run's result: a run that cannot deliver them
// fails with 1, also a decompression, which ends with -1 when all went
// well. Its files are whole either way.
TEST(ParvellProgram, LostReportFails)
{
    suite::TempDir dir;
    const std::string text = suite::pseudoText(20000, 4);
    const std::string qv_file = qv_of(dir, "t", text);
    const std::string bb = suite::readFile(dir.file("BB007.txt"));
    // Moving t.QV and removing BB007.txt clears the names the next run writes, so what is found
    // afterwards is its own work. The move also gives the decompression the free name u to restore
    // to.
    ASSERT_EQ(rename(dir.file("t.QV").c_str(), dir.file("u.QV").c_str()), 0);
    ASSERT_EQ(remove(dir.file("BB007.txt").c_str()), 0);
    suite::expectUndeliveredReportFails("Parvell", dir, {"t"}, "t.QV", qv_file);
    EXPECT_TRUE(suite::readFile(dir.file("BB007.txt")) == bb);
    suite::expectUndeliveredReportFails("Parvell", dir, {"u.QV"}, "u", text);
}

TEST(ParvellProgram, MoreBbsThanTriadsAddressEndTheRun)
{
    // Random bytes: nearly every 7-byte substring is new, so 17 MB give more
    // than 16,777,216 distinct ones.
    suite::TempDir dir;
    // 17,000,000 bytes have 16,999,994 windows, 222,778 more than the 2^24 blocks that a
    // three-byte index can number. That margin absorbs the few repeats.
    suite::writeFile(dir.file("r"), suite::pseudoRandomBytes(17000000, 21));
    const suite::RunResult r = run_parvell(dir, {"r"});
    // This failure has the same exit code as a good decompression, so the closing message and the
    // absent QV file are what tell them apart.
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_TRUE(has(r.out, "Patternlen:7|17000000-7+1|linecounterRL:"));
    EXPECT_TRUE(ends_with(r.out, "\n\nParvell: Overflow! BBs exceed the 16,777,216 limit.\n")) << after_banner(r.out);
    // The limit ends the run after the BB file is complete: the file stays, with more than
    // 117,440,512 bytes.
    EXPECT_GT(suite::readFile(dir.file("BB007.txt")).size(), size_t{7} * 16777216);
    EXPECT_FALSE(suite::fileExists(dir.file("r.QV")));
}

// A full disk leaves no unfinished file: where no file stood there is none,
// and a file of the output's name stays as it was.
TEST(ParvellProgram, FullDiskLeavesNoUnfinishedFile)
{
    suite::TempDir dir;
    // 100 copies of one phrase: a small pool, and a QV file of about half
    // the text.
    std::string text;
    // The text repeats after each phrase, so with 300 bytes a phrase it has at most 300 distinct
    // blocks, 2100 bytes of pool. The 4285 triads alone take 12,855 bytes, so a limit of 8000
    // falls between the two files.
    const std::string phrase = suite::pseudoText(300, 7);
    for (int k = 0; k < 100; ++k)
        text += phrase;
    suite::writeFile(dir.file("t"), text);
    // Enough for the BB file, not for the QV file.
    const suite::RunResult c = run_parvell(dir, {"t"}, 8000);
    ASSERT_TRUE(suite::fileExists(dir.file("BB007.txt")));
    const std::string bb = suite::readFile(dir.file("BB007.txt"));
    ASSERT_LT(bb.size(), 8000u);
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_TRUE(has(c.out, "Parvell: Can't write file t.QV \n"));
    EXPECT_FALSE(suite::fileExists(dir.file("t.QV")));
    // The same failure again, now with a file already under the output's name.
    suite::writeFile(dir.file("t.QV"), "an older QV file");
    EXPECT_EQ(run_parvell(dir, {"t"}, 8000).exitCode, 1);
    EXPECT_EQ(suite::readFile(dir.file("t.QV")), "an older QV file");

    // A BB file that cannot be written at all: the complete one stays.
    const suite::RunResult c2 = run_parvell(dir, {"t"}, 100);
    EXPECT_EQ(c2.exitCode, 1);
    EXPECT_TRUE(has(c2.out, "Parvell: Can't write file BB007.txt \n"));
    EXPECT_EQ(suite::readFile(dir.file("BB007.txt")), bb);

    // Without a limit the run succeeds and replaces the older t.QV, which then serves as input for
    // the other direction.
    ASSERT_EQ(run_parvell(dir, {"t"}).exitCode, 0);
    ASSERT_EQ(rename(dir.file("t.QV").c_str(), dir.file("u.QV").c_str()), 0);
    // The QV file is only read here. The limit of 10000 bytes is met by the restored text, which
    // is larger.
    const suite::RunResult d = run_parvell(dir, {"u.QV"}, 10000);
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_TRUE(has(d.out, "Parvell: Can't write file u \n"));
    EXPECT_FALSE(suite::fileExists(dir.file("u")));
    suite::writeFile(dir.file("u"), "an older text");
    EXPECT_EQ(run_parvell(dir, {"u.QV"}, 10000).exitCode, 1);
    EXPECT_EQ(suite::readFile(dir.file("u")), "an older text");
    // No temporary file is left beside them.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"BB007.txt", "t", "u", "u.QV"}));
}
