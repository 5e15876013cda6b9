// tesk's archive commands on trees the tests make, run as a user runs them.
#include "tesk_e2e_support.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using tesk_test::countLines;
using tesk_test::readTree;
using tesk_test::tesk;
using tesk_test::Tree;
using tesk_test::writeTree;

namespace fs = std::filesystem;

// Maps relative names, written with forward slashes, to contents. The 37 entries reach the edges a
// round trip can lose: empty files, NUL bytes, names that are no valid UTF-8, nested folders.
// roundTrip compares the whole map, so a new entry here is covered without further changes.
Tree smallTree()
{
    Tree t;
    t["empty"] = "";
    t["one"] = "1";
    t["text.txt"] = suite::pseudoText(120000, 1);
    t["random.bin"] = suite::pseudoRandomBytes(60000, 2);
    // The counted constructors keep the 3000 zero bytes, where a string literal would stop at the
    // first one. The file is 5000 + 3000 + 3 = 8003 bytes long.
    t["runs.bin"] = std::string(5000, 'A') + std::string(3000, '\0') + "AAB";
    // The hex escapes end where they should because the t and the dot after them are no hex
    // digits. A letter from a to f in that place would be read into the escape.
    t["with space/and \xe9t\xe9.txt"] = suite::pseudoText(3000, 3);
    // 255 bytes is the limit for one name on the usual Linux file systems, so a temporary name
    // built by appending to this one could not be created.
    t[std::string(255, 'n')] = "the longest name a folder takes"; // x writes it beside its name first
    // Sizes run from 0 to 29 * 37 = 1073 bytes, so many/f0 is a second empty file.
    for (int i = 0; i < 30; ++i)
        t["many/f" + std::to_string(i)] = suite::pseudoText(static_cast<size_t>(i * 37), 10 + i);
    return t;
}

// c, l, then x into a fresh folder: the files come back byte for byte and
// the listing shows their checksums.
void roundTrip(const std::vector<std::string>& options, const Tree& tree)
{
    // An ASSERT in this helper returns from the helper alone. The calling test goes on with its
    // next combination, and each combination gets a temporary folder of its own.
    suite::TempDir dir;
    writeTree(dir.file("src"), tree);
    std::vector<std::string> c = options;
    c.insert(c.end(), {"-r", "c", "arc", "src"});
    const suite::RunResult made = tesk(dir, c);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Empty files count too: every entry of the tree must give its own line, which holds as long
    // as no file is large enough to be cut into pieces.
    EXPECT_EQ(countLines(made.err, "Compressed: "), static_cast<int>(tree.size()) + 0 * 1)
        << "one line per piece";
    const suite::RunResult listed = tesk(dir, {"l", "arc"});
    ASSERT_EQ(listed.exitCode, 0);
    for (const auto& [name, bytes] : tree) {
        // The archive stores backslashes between folders whatever was typed, so many/f3 is looked
        // up as src\many\f3.
        std::string stored = "src\\" + name;
        for (char& ch : stored)
            if (ch == '/')
                ch = '\\';
        // The checksum in front and the newline behind pin the whole end of the row. Without the
        // newline, a name could be found as the beginning of a longer one, as f1 is of f10.
        EXPECT_NE(listed.out.find(tesk_test::listedChecksum(bytes) + "  " + stored + "\n"), std::string::npos)
            << stored;
    }
    // Extraction needs a folder without the sources. Beside them x would find identical files,
    // write nothing, and the comparison below would prove nothing. The archive moves along because
    // x looks for it in its working folder.
    fs::create_directory(dir.file("out"));
    fs::rename(dir.file("arc.tesk"), dir.file("out/arc.tesk"));
    std::vector<std::string> x = options;
    x.insert(x.end(), {"x", "arc"});
    const suite::RunResult extracted = tesk(dir, x, -1, dir.file("out"));
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    // Comparing the maps as a whole also fails on a file too many, not just on one that is missing
    // or changed.
    EXPECT_EQ(readTree(dir.file("out/src")), tree);
}

TEST(TeskRoundTrip, EveryModelOnOneAndEightThreads)
{
    const Tree tree = smallTree();
    for (const char* model : {"-m1", "-m2", "-m3", "-m4"})
        for (const char* threads : {"-t1", "-t8"}) {
            // The checks sit in a shared helper and report the same lines for all eight
            // combinations; the trace is what tells them apart.
            SCOPED_TRACE(std::string(model) + " " + threads);
            roundTrip({model, threads}, tree);
        }
}

TEST(TeskRoundTrip, SmallBlocksSolidAndPiecesAcrossJobs)
{
    // With -b0.001 the 2500 bytes of a take three pieces and the 1200 bytes of b take two, so
    // pieces of one file fall to different jobs. With -bs the files share a block instead. The
    // empty c has to survive both.
    Tree tree;
    tree["a"] = suite::pseudoText(2500, 4);
    tree["b"] = suite::pseudoRandomBytes(1200, 5);
    tree["c"] = "";
    for (const char* blocks : {"-b0.001", "-bs"})
        for (const char* model : {"-m1", "-m3"}) {
            SCOPED_TRACE(std::string(model) + " " + blocks);
            suite::TempDir dir;
            writeTree(dir.file("src"), tree);
            ASSERT_EQ(tesk(dir, {model, blocks, "-t3", "-r", "c", "arc", "src"}).exitCode, 0);
            fs::create_directory(dir.file("out"));
            fs::rename(dir.file("arc.tesk"), dir.file("out/arc.tesk"));
            // x is given neither the model nor the block size: what it needs to decode must come
            // from the archive itself.
            const suite::RunResult x = tesk(dir, {"-t3", "x", "arc"}, -1, dir.file("out"));
            ASSERT_EQ(x.exitCode, 0) << x.err;
            EXPECT_EQ(readTree(dir.file("out/src")), tree);
        }
}

TEST(TeskArchive, AddUpdateDeleteWithTheirMessages)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"a", "alpha file"}, {"b", suite::pseudoText(5000, 6)}, {"c", "gamma"}});
    // c exists on disk but is left out here, so that the next command has one known file and one
    // new one.
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "a", "b"}).exitCode, 0);

    // Names both an archived, unchanged file and a new one. The count of 2 files covers both,
    // while a single Compressed line proves that a was not stored again. The 5 is the length of
    // "gamma".
    const suite::RunResult same = tesk(dir, {"-m3", "a", "arc", "a", "c"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_NE(same.err.find("2 files\n"), std::string::npos);
    EXPECT_NE(same.err.find("Identical, not updated: a\n"), std::string::npos);
    EXPECT_EQ(countLines(same.err, "Compressed: "), 1);
    EXPECT_NE(same.err.find("Compressed: c 5 -> "), std::string::npos);

    suite::writeFile(dir.file("b"), "changed");
    fs::remove(dir.file("c"));
    // Without names, u works through what the archive holds: a is unchanged, b now has the 7 bytes
    // of "changed", and c is gone from disk and so leaves the archive.
    const suite::RunResult updated = tesk(dir, {"-m3", "u", "arc"});
    EXPECT_EQ(updated.exitCode, 0) << updated.err;
    EXPECT_NE(updated.err.find("Deleted from archive: c\n"), std::string::npos);
    EXPECT_NE(updated.err.find("Identical, not updated: a\n"), std::string::npos);
    EXPECT_NE(updated.err.find("Compressed: b 7 -> "), std::string::npos);
    const suite::RunResult listed = tesk(dir, {"l", "arc"});
    EXPECT_NE(listed.out.find("  a\n"), std::string::npos) << listed.out;
    // The first and the last match being the same place means that a has exactly one row; a second
    // copy added by the update would separate them.
    EXPECT_EQ(listed.out.find("  a\n"), listed.out.rfind("  a\n"));
    EXPECT_NE(listed.out.find(tesk_test::listedChecksum("changed") + "  b\n"), std::string::npos);
    EXPECT_EQ(listed.out.find("  c\n"), std::string::npos);

    // c already left with the update, so these two names empty the archive.
    const suite::RunResult deleted = tesk(dir, {"d", "arc", "a", "b"});
    EXPECT_EQ(deleted.exitCode, 0);
    EXPECT_NE(deleted.err.find("Deleted from archive: a\n"), std::string::npos);
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), ""); // every segment removed
}

// d deletes the archived files that its names and patterns match as the
// scan of the disk would have matched them, whether they stand on disk or
// not; a name that matches nothing, on disk or in the archive, fails the
// command and leaves the archive as it was.
TEST(TeskArchive, DeleteMatchesArchivedNamesOnDiskOrNot)
{
    suite::TempDir dir;
    const Tree tree = {{"a", "alpha"}, {"b", "beta"}, {"b2", "beta two"}, {"x[1]", "bracketed"},
                       {"sub/c", "gamma"}, {"sub/deep/e", "epsilon"}};
    writeTree(dir.path(), tree);
    ASSERT_EQ(tesk(dir, {"-m3", "-r", "c", "arc", "a", "b", "b2", "x[1]", "sub"}).exitCode, 0);
    // The cases below change the archive, so its bytes are kept here and written back before each
    // case. That makes the cases independent of their order.
    const std::string archive = suite::readFile(dir.file("arc.tesk"));
    // Keyed by stored name with the checksum as value, the form in which listedRows gives back a
    // listing, so the two can be compared directly.
    std::map<std::string, std::string> all;
    for (const auto& [name, bytes] : tree) {
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '/', '\\');
        all[stored] = tesk_test::listedChecksum(bytes);
    }
    // With these gone from disk, a name such as b can be matched only through the archive, while a
    // can be matched through both.
    for (const char* gone : {"b", "b2", "x[1]", "sub"})
        fs::remove_all(dir.file(gone)); // only a stays on disk

    // One command line and its outcome. In a failing case, deleted holds the single name the
    // message must carry, in stored form with backslashes, not as typed.
    struct Case {
        std::vector<std::string> args;
        int files;                        // the "%d files" count; -1: the command fails
        std::vector<std::string> deleted; // or the name it fails on
    };
    // A wildcard stays within one folder: sub\* takes sub\c but not sub\deep\e, and * takes
    // nothing below sub. The question mark needs exactly one character, so b? takes b2 and not b.
    // Brackets are plain characters. A folder name matches its contents only with -r, hence the
    // failing sub. In the last case b would match, but the unmatched sub/deep makes the whole
    // command fail and b stays.
    const Case cases[] = {
        {{"d", "arc", "b"}, 1, {"b"}},
        {{"d", "arc", "a", "b"}, 2, {"a", "b"}},
        {{"d", "arc", "b?"}, 1, {"b2"}},
        {{"d", "arc", "b*"}, 2, {"b", "b2"}},
        {{"d", "arc", "x[1]"}, 1, {"x[1]"}},
        {{"d", "arc", "*"}, 5, {"a", "b", "b2", "x[1]"}}, // a and arc.tesk on disk, three more archived
        {{"d", "arc", "sub/c"}, 1, {"sub\\c"}},
        {{"d", "arc", "sub\\*"}, 1, {"sub\\c"}},
        {{"-r", "d", "arc", "sub"}, 2, {"sub\\c", "sub\\deep\\e"}},
        {{"-r", "d", "arc", "su?"}, 2, {"sub\\c", "sub\\deep\\e"}},
        {{"d", "arc", "sub"}, -1, {"sub"}},
        {{"d", "arc", "c"}, -1, {"c"}},
        {{"d", "arc", "b", "sub/deep"}, -1, {"sub\\deep"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.args)
            line += word + " ";
        SCOPED_TRACE(line);
        suite::writeFile(dir.file("arc.tesk"), archive);
        const suite::RunResult r = tesk(dir, c.args);
        // Starts from the full listing; each expected deletion is struck from it, and what remains
        // must equal the new listing.
        std::map<std::string, std::string> left = all;
        // For a failing case the archive must be the same byte for byte, so the check of the
        // listing is skipped.
        if (c.files < 0) {
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find(c.deleted[0] + ": No such file or directory\n"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Archive arc.tesk not updated\n"), std::string::npos) << r.err;
            EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), archive);
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The newline in front ties the number to the start of its line; otherwise an expected 2
        // would also be found in 12 files.
        EXPECT_NE(r.err.find("\n" + std::to_string(c.files) + " files\n"), std::string::npos) << r.err;
        for (const std::string& name : c.deleted) {
            EXPECT_NE(r.err.find("Deleted from archive: " + name + "\n"), std::string::npos) << r.err;
            left.erase(name);
        }
        // Equality with the survivors shows that nothing beyond the expected names was deleted and
        // that the checksums of the rest still stand.
        EXPECT_EQ(tesk_test::listedRows(tesk(dir, {"l", "arc"}).out), left);
    }
}

// Every command with eight jobs at once, for whole files and for pieces of
// a million bytes that spread one file over several jobs; there are more
// jobs than threads, so jobs end while others start.
TEST(TeskArchive, EveryCommandOnEightThreads)
{
    const std::vector<std::string> optionSets[] = {{"-m1", "-t8"}, {"-m2", "-b1", "-t8"}};
    for (const std::vector<std::string>& options : optionSets) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        suite::TempDir dir;
        // Under -b1, big is cut into pieces of 1000000, 1000000 and 500000 bytes. From here on
        // tree mirrors what the archive should hold, and each step below changes both.
        Tree tree = {{"big", suite::pseudoText(2500000, 7)},
                     {"small", suite::pseudoRandomBytes(30000, 8)},
                     {"gone", "deleted later"}};
        for (int i = 0; i < 12; ++i)
            tree["many/f" + std::to_string(i)] = suite::pseudoText(static_cast<size_t>(2000 + i * 500), 20 + i);
        writeTree(dir.path(), tree);
        // Takes the arguments by value because it puts the options in front of them. Without a
        // workDir the commands run where the tree was written.
        auto run = [&](std::vector<std::string> args, const std::string& workDir = "") {
            args.insert(args.begin(), options.begin(), options.end());
            return tesk(dir, args, -1, workDir);
        };
        const suite::RunResult c = run({"-r", "c", "arc", "big", "small", "gone", "many"});
        ASSERT_EQ(c.exitCode, 0) << c.err;
        // The ten files add up to 1545000 bytes, more than one block of a million can hold, so
        // this command too has several blocks to write under -b1.
        for (int i = 0; i < 10; ++i)
            tree["added/f" + std::to_string(i)] = suite::pseudoText(static_cast<size_t>(150000 + i * 1000), 40 + i);
        writeTree(dir.path(), tree);
        const suite::RunResult a = run({"-r", "a", "arc", "added"});
        ASSERT_EQ(a.exitCode, 0) << a.err;
        // big shrinks but still needs three pieces under -b1, the last now 100000 bytes. Ten of
        // the twelve files in many change as well, so u has to replace some files and keep others
        // in one run.
        tree["big"] = suite::pseudoText(2100000, 10);
        for (int i = 0; i < 10; ++i)
            tree["many/f" + std::to_string(i)] += "changed";
        writeTree(dir.path(), tree);
        const suite::RunResult u = run({"u", "arc"});
        ASSERT_EQ(u.exitCode, 0) << u.err;
        EXPECT_NE(u.err.find("Identical, not updated: small\n"), std::string::npos) << u.err;
        const suite::RunResult d = run({"d", "arc", "gone"});
        ASSERT_EQ(d.exitCode, 0) << d.err;
        EXPECT_NE(d.err.find("Deleted from archive: gone\n"), std::string::npos) << d.err;
        // gone is still on disk, as d works on the archive alone. The expected tree drops it
        // because the extraction below must not bring it back.
        tree.erase("gone");

        fs::create_directory(dir.file("out"));
        fs::rename(dir.file("arc.tesk"), dir.file("out/arc.tesk"));
        const suite::RunResult x = run({"x", "arc"}, dir.file("out"));
        ASSERT_EQ(x.exitCode, 0) << x.err;
        // The archive had to be in out for x to find it, and it would count as an extra file in
        // the comparison.
        fs::remove(dir.file("out/arc.tesk"));
        EXPECT_EQ(readTree(dir.file("out")), tree);
    }
}

TEST(TeskArchive, ListingRowsAndGarbageBetweenBlocks)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"a", "aaaa"}, {"b", "bbbbbb"}});
    // -bs puts both files into one block, so each of the two archives has one block with two
    // segments. The second archive takes the files in the other order.
    ASSERT_EQ(tesk(dir, {"-m3", "-bs", "c", "one", "a", "b"}).exitCode, 0);
    ASSERT_EQ(tesk(dir, {"-m3", "-bs", "c", "two", "b", "a"}).exitCode, 0);
    const std::string one = suite::readFile(dir.file("one.tesk"));
    const std::string two = suite::readFile(dir.file("two.tesk"));
    // The eight bytes between the archives belong to no block. The listing has to find the next
    // block behind them and still account for them.
    suite::writeFile(dir.file("both.tesk"), one + "garbage!" + two);
    const suite::RunResult r = tesk(dir, {"l", "both"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string head = "Block MB      Size  Compressed Checksum  both.tesk\n"
                             "--------  --------  ---------- --------  -----\n";
    // Must stop the test on failure: the substr below throws if the output is shorter than the
    // heading.
    ASSERT_EQ(r.out.substr(0, head.size()), head);
    std::vector<std::string> rows;
    std::istringstream lines(r.out.substr(head.size()));
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 4u);
    // The first six columns carry the Block MB figure, which stands only on the row that opens a
    // block. Rows 0 and 2 open one; row 1 continues the block of row 0.
    EXPECT_NE(rows[0].substr(0, 6), "      ");
    EXPECT_EQ(rows[1].substr(0, 6), "      ");
    EXPECT_NE(rows[2].substr(0, 6), "      ");
    // Columns 6 to 17 hold the size, right-aligned in 12 places; b has 6 bytes. From column 18 on
    // the row is compared with itself, so this line checks the size alone.
    EXPECT_EQ(rows[1].substr(6), "           6" + std::string(12 - std::to_string(one.size()).size(), ' ').substr(0, 0)
                                 + rows[1].substr(18)); // size column
    // csize columns add up to the whole file, the garbage in the third row
    int64_t sum = 0;
    // Columns 18 to 29 are the compressed size. The blanks that pad the figure do no harm, since
    // stoll skips leading white space.
    for (const std::string& row : rows)
        sum += std::stoll(row.substr(18, 12));
    EXPECT_EQ(sum, static_cast<int64_t>(one.size() + 8 + two.size()));
    // Rows 0 and 1 already make up the first archive exactly, so the 8 garbage bytes in the total
    // can only be counted in the rows after them.
    EXPECT_EQ(std::stoll(rows[0].substr(18, 12)) + std::stoll(rows[1].substr(18, 12)),
              static_cast<int64_t>(one.size()));
    EXPECT_NE(rows[0].find(tesk_test::listedChecksum("aaaa") + "  a"), std::string::npos);
}

TEST(TeskArchive, SolidBlocksRefuseDeletingFromTheirMiddle)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"a", "aaaa"}, {"b", "bbbb"}, {"c", "cccc"}});
    // The order of the names gives the segment numbers in the message below, counted from 1: a is
    // 1, b is 2, c is 3.
    ASSERT_EQ(tesk(dir, {"-m3", "-bs", "c", "arc", "a", "b", "c"}).exitCode, 0);
    const std::string before = suite::readFile(dir.file("arc.tesk"));
    // In a solid block the model carries what it learned from b into c, so c could not be decoded
    // once b is gone. The command has to refuse and leave the archive alone.
    const suite::RunResult r = tesk(dir, {"d", "arc", "b"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error: cannot delete b in segment 2 and keep c in segment 3 in solid archive\n"),
              std::string::npos);
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), before);
    // the end of a block may go: the cut block is closed with its end byte
    const suite::RunResult cut = tesk(dir, {"d", "arc", "c"});
    EXPECT_EQ(cut.exitCode, 0);
    // Without the files on disk x has to decode both segments and write them; otherwise it would
    // report them as identical.
    fs::remove(dir.file("a"));
    fs::remove(dir.file("b"));
    const suite::RunResult x = tesk(dir, {"x", "arc"});
    EXPECT_EQ(x.exitCode, 0) << x.err;
    EXPECT_EQ(suite::readFile(dir.file("a")), "aaaa");
    EXPECT_EQ(suite::readFile(dir.file("b")), "bbbb");
}

TEST(TeskArchive, MovesTruncatesAndTrailingGarbage)
{
    suite::TempDir dir;
    const Tree files = {{"a", suite::pseudoText(3000, 1)}, {"b", suite::pseudoText(3000, 2)},
                        {"c", suite::pseudoText(3000, 3)}};
    writeTree(dir.path(), files);
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "a", "b"}).exitCode, 0);
    // Two copies of the same damaged archive go separate ways: arc is appended to, arc2 has its
    // first block replaced.
    const std::string withTail = suite::readFile(dir.file("arc.tesk")) + "TAIL";
    suite::writeFile(dir.file("arc.tesk"), withTail);
    suite::writeFile(dir.file("arc2.tesk"), withTail);
    // nothing removed: the garbage stays and the new block follows it
    ASSERT_EQ(tesk(dir, {"-m3", "a", "arc", "c"}).exitCode, 0);
    // The old bytes, tail included, must be an untouched prefix of the new archive; what a adds
    // comes after them.
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")).substr(0, withTail.size()), withTail);

    // replacing a (the first block) moves b down and cuts the garbage off
    suite::writeFile(dir.file("a"), "new a");
    const suite::RunResult u = tesk(dir, {"-m3", "-v", "u", "arc2"});
    ASSERT_EQ(u.exitCode, 0) << u.err;
    EXPECT_NE(u.err.find("Moving segments in arc2.tesk\n"), std::string::npos);
    // The target range starts at offset 0: b takes the place of the block of a that was removed in
    // front of it.
    EXPECT_NE(u.err.find(" -> 0.."), std::string::npos);
    EXPECT_EQ(suite::readFile(dir.file("arc2.tesk")).find("TAIL"), std::string::npos) << u.err;
    fs::create_directory(dir.file("out"));
    const suite::RunResult x = tesk(dir, {"x", "arc2", "out/"});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    // c was added to arc alone, so arc2 gives back just a and b.
    EXPECT_EQ(readTree(dir.file("out")), (Tree{{"a", "new a"}, {"b", files.at("b")}}));

    // removing the last two segments of a block keeps the first and closes
    // the block; the following block moves down behind it
    writeTree(dir.path(), files);
    ASSERT_EQ(tesk(dir, {"-m3", "-bs", "c", "solid", "a", "b", "c"}).exitCode, 0);
    suite::writeFile(dir.file("d"), "dee");
    ASSERT_EQ(tesk(dir, {"-m3", "a", "solid", "d"}).exitCode, 0);
    // solid holds one block with a, b and c and a second block with d. Taking b and c out shortens
    // the first block, and the second has to move down to close the gap.
    ASSERT_EQ(tesk(dir, {"d", "solid", "b", "c"}).exitCode, 0);
    // The folder still holds "new a" from the extraction before, and x does not replace a file
    // that differs unless it is given -f.
    fs::remove_all(dir.file("out"));
    fs::create_directory(dir.file("out"));
    ASSERT_EQ(tesk(dir, {"x", "solid", "out/"}).exitCode, 0);
    EXPECT_EQ(readTree(dir.file("out")), (Tree{{"a", files.at("a")}, {"d", "dee"}}));
}

TEST(TeskExtract, FormsAndComparisons)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"a", "first"}, {"sub/b", "second"}});
    ASSERT_EQ(tesk(dir, {"-m2", "c", "arc", "a", "sub/b"}).exitCode, 0);

    // The sources still stand where x would write, so it compares and reports instead of
    // extracting.
    const suite::RunResult same = tesk(dir, {"x", "arc"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_NE(same.err.find("Identical: a\n"), std::string::npos);
    EXPECT_NE(same.err.find("Identical: sub\\b\n"), std::string::npos);
    EXPECT_EQ(countLines(same.err, "Extracting"), 0);

    suite::writeFile(dir.file("a"), "edited");
    const suite::RunResult differs = tesk(dir, {"x", "arc"});
    EXPECT_NE(differs.err.find("Differs, NOT extracted: a\n"), std::string::npos);
    EXPECT_EQ(suite::readFile(dir.file("a")), "edited");
    // The same command as before, now with -f, replaces the edited file that it kept a moment ago.
    const suite::RunResult forced = tesk(dir, {"-f", "x", "arc"});
    EXPECT_NE(forced.err.find("Extracting: a\n"), std::string::npos);
    EXPECT_EQ(suite::readFile(dir.file("a")), "first");

    // A target without a slash at its end names one output file, and the archived files are joined
    // in it in archive order.
    EXPECT_EQ(tesk(dir, {"x", "arc", "all"}).exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file("all")), "firstsecond");
    suite::writeFile(dir.file("all"), "stale");
    EXPECT_EQ(tesk(dir, {"x", "arc", "all"}).exitCode, 0); // overwritten without -f
    EXPECT_EQ(suite::readFile(dir.file("all")), "firstsecond");

    // Names behind the target choose which archived files go into it. A choice that matches
    // nothing, as zzz below, is no failure and creates no file.
    EXPECT_EQ(tesk(dir, {"x", "arc", "just-b", "sub/b"}).exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file("just-b")), "second");
    EXPECT_EQ(tesk(dir, {"x", "arc", "nothing", "zzz"}).exitCode, 0);
    EXPECT_FALSE(suite::fileExists(dir.file("nothing")));

    // A slash at the end makes the target a folder, created with its parents. The stored folder is
    // dropped, so sub/b lands as flat/deeper/b.
    EXPECT_EQ(tesk(dir, {"x", "arc", "flat/deeper/"}).exitCode, 0);
    EXPECT_EQ(readTree(dir.file("flat")), (Tree{{"deeper/a", "first"}, {"deeper/b", "second"}}));
}

TEST(TeskExtract, AFileInThreePiecesOnThreeJobs)
{
    suite::TempDir dir;
    const std::string big = suite::pseudoText(2500, 9);
    suite::writeFile(dir.file("big"), big);
    ASSERT_EQ(tesk(dir, {"-m3", "-b0.001", "-t3", "c", "arc", "big"}).exitCode, 0);
    const suite::RunResult listed = tesk(dir, {"l", "arc"});
    int blocks = 0;
    std::istringstream rows(listed.out);
    // A row counts when its sixth column is filled, which means it opens a block. The heading and
    // the line of dashes fill that column too, but they do not start with a blank, so the last
    // test leaves them out. The length is tested first to keep the index in range.
    for (std::string row; std::getline(rows, row);)
        blocks += row.size() > 6 && row[5] != ' ' && row[0] == ' ';
    EXPECT_EQ(blocks, 3) << listed.out; // three rows with a Block MB figure
    fs::remove(dir.file("big"));
    const suite::RunResult x = tesk(dir, {"-v", "-t3", "x", "arc"});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    // One line for each piece: the three blocks were decoded as separate jobs that write into the
    // same file.
    EXPECT_EQ(countLines(x.err, "Job "), 3);
    EXPECT_EQ(suite::readFile(dir.file("big")), big);
}

TEST(TeskExtract, DamagedSegmentsAreReportedAndFailTheRun)
{
    suite::TempDir dir;
    const std::string bytes = suite::pseudoText(4000, 8);
    suite::writeFile(dir.file("f"), bytes);
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "f"}).exitCode, 0);
    std::string archive = suite::readFile(dir.file("arc.tesk"));
    // Flips one bit of the stored digest, not of the data. The file therefore decodes to the right
    // bytes and just the comparison of the checksums fails.
    archive[archive.size() - 2] ^= 1; // last digest byte, before the end of block
    suite::writeFile(dir.file("arc.tesk"), archive);
    fs::remove(dir.file("f"));
    const suite::RunResult r = tesk(dir, {"x", "arc"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("CHECKSUM ERROR: f\n"), std::string::npos);
    EXPECT_EQ(suite::readFile(dir.file("f")), bytes) << "the file stays written";
}

TEST(TeskExtract, HostileNamesLandNowhereOutsideTheTarget)
{
    suite::TempDir dir;
    fs::create_directories(dir.file("work/inner"));
    suite::writeFile(dir.file("work/outside.txt"), "escaped");
    suite::writeFile(dir.file("work/inner/fine.txt"), "fine");
    // The absolute path lies inside the temporary folder, so a wrongly extracted file would appear
    // where this test can look for it.
    const std::string absolute = dir.file("work/abs.txt");
    suite::writeFile(absolute, "absolute");
    // Names as typed: one climbs out, one is absolute.
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "../outside.txt", "fine.txt", absolute}, -1, dir.file("work/inner"))
                  .exitCode, 0);
    // The archive is unpacked one level below target, so that ..\outside.txt would land in target
    // itself, where the comparison of the tree would show it.
    fs::create_directories(dir.file("target/deep"));
    fs::rename(dir.file("work/inner/arc.tesk"), dir.file("target/deep/arc.tesk"));
    // With work removed, its existence after the run would prove that the absolute name was
    // followed.
    fs::remove_all(dir.file("work"));
    const suite::RunResult r = tesk(dir, {"x", "arc"}, -1, dir.file("target/deep"));
    EXPECT_EQ(r.exitCode, 1) << "files held back fail the run";
    EXPECT_NE(r.err.find("Unsafe name, NOT extracted: ..\\outside.txt\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NOT extracted: \\"), std::string::npos);
    // The whole of target is compared: the archive and fine.txt and nothing else. Holding back two
    // names does not keep the third from being extracted.
    EXPECT_EQ(readTree(dir.file("target")), (Tree{{"deep/arc.tesk", suite::readFile(dir.file("target/deep/arc.tesk"))},
                                                  {"deep/fine.txt", "fine"}}));
    EXPECT_FALSE(fs::exists(dir.file("work")));

    // a link at the name is never followed, not even with -f
    suite::writeFile(dir.file("victim"), "keep me");
    fs::remove(dir.file("target/deep/fine.txt"));
    // fine.txt was extracted above without complaint, so the link now at its place is the sole
    // reason for refusing it. Written through the link, "fine" would replace the text of victim.
    fs::create_symlink(dir.file("victim"), dir.file("target/deep/fine.txt"));
    const suite::RunResult link = tesk(dir, {"-f", "x", "arc"}, -1, dir.file("target/deep"));
    EXPECT_EQ(link.exitCode, 1);
    EXPECT_EQ(suite::readFile(dir.file("victim")), "keep me");
}

TEST(TeskExtract, TwoArchivedFilesOfOneBaseNameIntoADirectory)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"p/same", "from p"}, {"q/same", "from q"}});
    ASSERT_EQ(tesk(dir, {"-m3", "-t2", "c", "arc", "p/same", "q/same"}).exitCode, 0);
    // Both stored names lose their folder and become flat/same. With two jobs either could finish
    // first, so the file that wins has to be fixed by archive order and not by timing.
    const suite::RunResult r = tesk(dir, {"-t2", "x", "arc", "flat/"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Duplicate name, NOT extracted: flat\\same\n"), std::string::npos) << r.err;
    EXPECT_EQ(suite::readFile(dir.file("flat/same")), "from q") << "the last in archive order";
}

TEST(TeskFullDisk, FailedUpdatesLeaveTheArchiveAsItWas)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"base", suite::pseudoText(40000, 1)}, {"small", "tiny file"},
                           {"big", suite::pseudoRandomBytes(200000, 2)}});
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "base"}).exitCode, 0);
    const std::string before = suite::readFile(dir.file("arc.tesk"));
    // The limits below are set relative to the present archive, which leaves room for the old
    // bytes plus a small margin and lets the write fail at a chosen stage.
    const int64_t size = static_cast<int64_t>(before.size());
    struct Case { std::vector<std::string> args; int64_t limit; };
    const Case cases[] = {
        {{"-m3", "a", "arc", "big"}, size + 1000},   // the job file cannot be written
        {{"-m3", "a", "arc", "small"}, size + 100},  // the job file fits, the archive cannot grow
        {{"-m3", "u", "arc", "small"}, size + 100},
        {{"-m1", "a", "arc", "big"}, size * 2},
    };
    for (const Case& c : cases) {
        const suite::RunResult r = tesk(dir, c.args, c.limit);
        EXPECT_EQ(r.exitCode, 1) << c.args[1] << " " << c.limit << "\n" << r.err;
        EXPECT_NE(r.err.find("Archive arc.tesk not updated\n"), std::string::npos) << r.err;
        EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), before);
    }
    // d moves the later blocks down: a limit below where they must land
    // refuses before the first byte moves
    ASSERT_EQ(tesk(dir, {"-m3", "c", "two", "base", "big"}).exitCode, 0);
    const std::string two = suite::readFile(dir.file("two.tesk"));
    const suite::RunResult d = tesk(dir, {"d", "two", "base"}, 1000);
    EXPECT_EQ(d.exitCode, 1) << d.err;
    EXPECT_NE(d.err.find("Archive two.tesk not updated\n"), std::string::npos) << d.err;
    EXPECT_EQ(suite::readFile(dir.file("two.tesk")), two);
    // Keeps the count of files at the end of the test at four: base, small, big and arc.tesk.
    std::filesystem::remove(dir.file("two.tesk"));

    // c: the old archive stays until a complete new one can take its place
    const suite::RunResult c = tesk(dir, {"-m3", "c", "arc", "big"}, size + 1000);
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), before);
    EXPECT_EQ(readTree(dir.path()).size(), 4u) << "no temporary files left behind";
}

// Archives already written must stay readable, and a user comparing two
// archives of the same files expects the same bytes: each built-in model
// writes exactly the archive it always has.
TEST(TeskArchive, BuiltInModelsWriteTheArchivesTheyAlwaysHave)
{
    Tree tree;
    tree["text.txt"] = suite::pseudoText(40000, 21);
    tree["random.bin"] = suite::pseudoRandomBytes(9000, 22);
    tree["runs.bin"] = std::string(3000, 'A') + std::string(2000, '\0') + "AAB";
    // The digests cover the finished archive, so they also depend on the names, their order on the
    // command line and the generated contents. A change to the generators or to this tree alters
    // them just as a change to a model does.
    const struct { const char* model; const char* digest; } cases[] = {
        {"-m1", "429b11c1"}, {"-m2", "587e0d81"}, {"-m3", "fae23628"}, {"-m4", "8581c109"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        suite::TempDir dir;
        writeTree(dir.path(), tree);
        const suite::RunResult made = tesk(dir, {c.model, "c", "arc", "text.txt", "random.bin", "runs.bin"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(tesk_test::listedChecksum(suite::readFile(dir.file("arc.tesk"))), c.digest);
    }
}

TEST(TeskArchive, NoTagsMeansNoLocatorsAndNoDigests)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("f"), suite::pseudoText(3000, 1));
    ASSERT_EQ(tesk(dir, {"-m3", "c", "tagged", "f"}).exitCode, 0);
    ASSERT_EQ(tesk(dir, {"-m3", "-n", "c", "bare", "f"}).exitCode, 0);
    const std::string tagged = suite::readFile(dir.file("tagged.tesk"));
    const std::string bare = suite::readFile(dir.file("bare.tesk"));
    EXPECT_EQ(tagged.substr(0, 3), "7kS");
    EXPECT_EQ(bare.substr(0, 3), "kVn");
    // Both archives hold the same file under the same model, so their sizes may differ by exactly
    // these 13 + 20 + 4 = 37 bytes.
    EXPECT_EQ(bare.size() + 13 + 20 + 4, tagged.size()); // tag, digest, comment "3000"
    // This is the second byte from the end, where an archive with digests has the last byte of its
    // digest.
    EXPECT_EQ(static_cast<unsigned char>(bare[bare.size() - 2]), 254u);
}

TEST(TeskArchive, ExternalPreprocessorRunsWithoutAShell)
{
    suite::TempDir dir;
    // The word after pcomp is the command run on the input before modelling, here a plain copy.
    // The code behind it puts out every value up to 255 and stays silent for the one above, so the
    // data come back unchanged.
    suite::writeFile(dir.file("copy.cfg"),
                     "comp 0 0 0 0 1 0 icm 12 hcomp *d=a halt pcomp cp ; a> 255 ifnot out endif halt end");
    suite::writeFile(dir.file("fail.cfg"),
                     "comp 0 0 0 0 1 0 icm 12 hcomp *d=a halt pcomp false ; a> 255 ifnot out endif halt end");
    // A shell would split this name at the semicolon and run touch, leaving a file called pwned.
    // Handed over as one argument, it is simply an odd file name.
    const std::string tricky = "a b;touch pwned";
    suite::writeFile(dir.file(tricky), suite::pseudoText(5000, 4));
    const suite::RunResult r = tesk(dir, {"-mcopy", "-v", "c", "arc", tricky});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(tricky + "+0 pre/post test passed\n"), std::string::npos);
    EXPECT_NE(r.err.find("\nMemory utilization for job [0]:\n"), std::string::npos);
    EXPECT_FALSE(suite::fileExists(dir.file("pwned")));
    // Moves the source aside, which both forces x to write the file and keeps the bytes to compare
    // it with.
    fs::rename(dir.file(tricky), dir.file("original"));
    ASSERT_EQ(tesk(dir, {"x", "arc"}).exitCode, 0);
    EXPECT_EQ(suite::readFile(dir.file(tricky)), suite::readFile(dir.file("original")));

    // false is a program that exits with a failure and nothing else, so the run must end with an
    // error and leave no arc2.tesk.
    const suite::RunResult failed = tesk(dir, {"-mfail", "c", "arc2", "original"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("tesk error: preprocessing failed\n"), std::string::npos);
    EXPECT_FALSE(suite::fileExists(dir.file("arc2.tesk")));
}

// The pre/post test catches a pcomp that does not undo its preprocessor;
// -q skips only the test, the command still runs.
TEST(TeskArchive, PrePostTestAndItsSkip)
{
    suite::TempDir dir;
    // The a++ makes the decoder add one to each byte that cp passed on unchanged, so an input byte
    // of 65 would come back as 66.
    suite::writeFile(dir.file("wrong.cfg"),
                     "comp 0 0 0 0 1 0 icm 12 hcomp *d=a halt pcomp cp ; a> 255 ifnot a++ out endif halt end");
    suite::writeFile(dir.file("f"), suite::pseudoText(3000, 5));
    const suite::RunResult tested = tesk(dir, {"-mwrong", "c", "arc", "f"});
    EXPECT_EQ(tested.exitCode, 1);
    EXPECT_NE(tested.err.find("pre/post test failed: f+0\n"), std::string::npos) << tested.err;
    EXPECT_FALSE(suite::fileExists(dir.file("arc.tesk")));

    const suite::RunResult skipped = tesk(dir, {"-mwrong", "-q", "-v", "c", "arc", "f"});
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    EXPECT_EQ(skipped.err.find("pre/post test"), std::string::npos);
    // -v shows the command line of the preprocessor. Together with the missing test message it
    // separates the two: cp ran, the check after it did not.
    EXPECT_NE(skipped.err.find("cp f "), std::string::npos) << "the preprocessor ran";
    EXPECT_TRUE(suite::fileExists(dir.file("arc.tesk")));
}

// An error raised in the main flow, outside any job, ends the run with its
// message and exit code 1, never with an abort, and touches no archive.
TEST(TeskArchive, AnUnusableTemporaryDirectoryIsAnError)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("f"), "some bytes");
    ASSERT_EQ(tesk(dir, {"c", "arc", "f"}).exitCode, 0);
    const std::string before = suite::readFile(dir.file("arc.tesk"));
    suite::writeFile(dir.file("g"), "more bytes");
    // c would replace the archive and a would extend it; both must fail before they touch it. The
    // same bytes are expected after each, so the second command starts from an unchanged archive.
    for (const char* command : {"c", "a"}) {
        SCOPED_TRACE(command);
        suite::RunOptions o;
        o.args = {command, "arc", "g"};
        o.workDir = dir.path();
        o.stdinFromDevNull = true;
        // TMPDIR names a folder that does not exist, and TEMP is removed so that a value inherited
        // from the caller's environment cannot serve in its place.
        o.env = {{"TMPDIR", dir.file("no/such/dir")}};
        o.unsetEnv = {"TEMP"};
        const suite::RunResult r = suite::runProgram("tesk", o);
        // An uncaught exception would end the program through abort and show up here as a signal.
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("tesk error: cannot create a private temporary directory\n"), std::string::npos)
            << r.err;
        EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), before);
    }
}

// An archive that opens but cannot be read (a folder, a read that fails) is
// no empty archive: the system's text for its name and exit 1, whatever
// the command; nothing is extracted or written. A file that simply holds
// no block lists and extracts nothing, and that is no failure.
TEST(TeskArchive, AnArchiveThatCannotBeReadFailsTheCommand)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("f"), "a file to add");
    fs::create_directory(dir.file("dir.tesk"));
    // the first page of a process's memory is never mapped: reading it fails
    ASSERT_EQ(symlink("/proc/self/mem", dir.file("eio.tesk").c_str()), 0);
    suite::writeFile(dir.file("empty.tesk"), "");
    // The commands run in an empty folder of their own, so that anything they write by mistake is
    // visible at once.
    fs::create_directory(dir.file("e"));
    const struct {
        const char* archive;
        const char* error;
    } unreadable[] = {{"dir", "dir.tesk: Is a directory\n"}, {"eio", "eio.tesk: Input/output error\n"}};
    for (const auto& u : unreadable) {
        for (std::vector<std::string> args : {std::vector<std::string>{"l"}, {"x"}, {"d", "f"}, {"a", "f"}, {"u", "f"}}) {
            // The archive goes right behind the command word: {"d", "f"} becomes d ../dir f. args
            // is a copy, so the list in the loop keeps its entries.
            args.insert(args.begin() + 1, std::string("../") + u.archive);
            SCOPED_TRACE(args[0] + " " + u.archive);
            const suite::RunResult r = tesk(dir, args, -1, dir.file("e"));
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(u.error), std::string::npos) << r.err;
            // A command that got as far as planning its work prints a count of files. Its absence
            // shows that the failed read stopped the command first.
            EXPECT_EQ(r.err.find("files\n"), std::string::npos) << "nothing planned: " << r.err;
            EXPECT_TRUE(readTree(dir.file("e")).empty());
        }
    }
    // The commands that write must neither replace the folder with an archive nor put anything
    // into it.
    EXPECT_TRUE(fs::is_directory(dir.file("dir.tesk")) && fs::is_empty(dir.file("dir.tesk")));
    for (const char* command : {"l", "x"}) {
        const suite::RunResult r = tesk(dir, {command, "../empty"}, -1, dir.file("e"));
        EXPECT_EQ(r.exitCode, 0) << command << ": " << r.err;
    }
    EXPECT_TRUE(readTree(dir.file("e")).empty());
}

TEST(TeskArchive, MissingArchiveForListExtractDelete)
{
    suite::TempDir dir;
    for (const char* command : {"l", "x", "d"}) {
        std::vector<std::string> args = {command, "none"};
        // d also needs the name of a file to delete; with it, the missing archive is what the
        // command has to complain about.
        if (command[0] == 'd')
            args.push_back("f");
        const suite::RunResult r = tesk(dir, args);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("none.tesk: No such file or directory\n"), std::string::npos);
    }
}

} // namespace
