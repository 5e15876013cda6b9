// Symbolic links in the trees tesk stores: a link to a file is that file
// under the link's name, a link to a folder is named and never entered, and
// a link whose target is missing is a file that cannot be opened.
#include "tesk_e2e_support.h"

#include <filesystem>

namespace {

using tesk_test::listedChecksum;
using tesk_test::listedRows;
using tesk_test::readTree;
using tesk_test::tesk;
using tesk_test::Tree;
using tesk_test::writeTree;

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// src/ with a file, a folder, a link to each, a link to "." and a link to
// nothing.
void makeLinkedTree(const suite::TempDir& dir)
{
    writeTree(dir.file("src"), {{"real.txt", suite::pseudoText(3000, 7)}, {"sub/inner.txt", "inside"}});
    fs::create_symlink("real.txt", dir.file("src/filelink"));
    fs::create_symlink("sub", dir.file("src/dirlink"));
    fs::create_symlink(".", dir.file("src/loop"));
    fs::create_symlink("nowhere", dir.file("src/dangling"));
}

TEST(TeskLinks, CompressExtractAndUpdateATreeWithLinks)
{
    suite::TempDir dir;
    makeLinkedTree(dir);
    const std::string real = suite::readFile(dir.file("src/real.txt"));

    // The link to nothing fails the run: no archive is written.
    const suite::RunResult failed = tesk(dir, {"-m3", "-r", "c", "arc", "src"});
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_TRUE(has(failed.err, "src\\dangling: No such file or directory\n")) << failed.err;
    EXPECT_TRUE(has(failed.err, "Archive arc.tesk not updated\n")) << failed.err;
    EXPECT_FALSE(suite::fileExists(dir.file("arc.tesk")));

    fs::remove(dir.file("src/dangling"));
    const suite::RunResult made = tesk(dir, {"-m3", "-r", "c", "arc", "src"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(has(made.err, "Link to a folder, not followed: src\\dirlink\n")) << made.err;
    EXPECT_TRUE(has(made.err, "Link to a folder, not followed: src\\loop\n")) << made.err;
    EXPECT_TRUE(has(made.err, "\n3 files\n")) << made.err;
    const std::map<std::string, std::string> stored = {{"src\\filelink", listedChecksum(real)},
                                                       {"src\\real.txt", listedChecksum(real)},
                                                       {"src\\sub\\inner.txt", listedChecksum("inside")}};
    EXPECT_EQ(listedRows(tesk(dir, {"l", "arc"}).out), stored);

    // Restored elsewhere, the link is a file with its target's bytes.
    fs::create_directory(dir.file("out"));
    const suite::RunResult restored = tesk(dir, {"x", "../arc"}, -1, dir.file("out"));
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    const Tree want = {{"filelink", real}, {"real.txt", real}, {"sub/inner.txt", "inside"}};
    EXPECT_EQ(readTree(dir.file("out/src")), want);
    EXPECT_FALSE(fs::is_symlink(dir.file("out/src/filelink")));

    // Compared through the link, nothing changed: u keeps the archive as
    // it is and x finds every file identical.
    const std::string archive = suite::readFile(dir.file("arc.tesk"));
    const suite::RunResult same = tesk(dir, {"-m3", "-r", "u", "arc", "src"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_TRUE(has(same.err, "Identical, not updated: src\\filelink\n")) << same.err;
    EXPECT_FALSE(has(same.err, "Deleted from archive")) << same.err;
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), archive);
    const suite::RunResult identical = tesk(dir, {"x", "arc"});
    EXPECT_EQ(identical.exitCode, 0) << identical.err;
    EXPECT_TRUE(has(identical.err, "Identical: src\\filelink\n")) << identical.err;

    // The target changes: both names are stored again.
    suite::writeFile(dir.file("src/real.txt"), "new target");
    const suite::RunResult changed = tesk(dir, {"-m3", "u", "arc"});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    std::map<std::string, std::string> now = stored;
    now["src\\filelink"] = now["src\\real.txt"] = listedChecksum("new target");
    EXPECT_EQ(listedRows(tesk(dir, {"l", "arc"}).out), now);

    // The target is deleted: the file goes, the link that now leads nowhere
    // is still there, so its copy stays and the run fails.
    fs::remove(dir.file("src/real.txt"));
    const suite::RunResult gone = tesk(dir, {"-m3", "u", "arc"});
    EXPECT_EQ(gone.exitCode, 1) << gone.err;
    EXPECT_TRUE(has(gone.err, "Deleted from archive: src\\real.txt\n")) << gone.err;
    EXPECT_TRUE(has(gone.err, "src\\filelink: No such file or directory\n")) << gone.err;
    now.erase("src\\real.txt");
    EXPECT_EQ(listedRows(tesk(dir, {"l", "arc"}).out), now);
}

// Named on the command line, a link to a file is stored under its own name;
// a link to a folder without -r names no file, as a folder does, and fails
// the command.
TEST(TeskLinks, NamedLinks)
{
    suite::TempDir dir;
    makeLinkedTree(dir);
    const std::string real = suite::readFile(dir.file("src/real.txt"));
    const suite::RunResult folder = tesk(dir, {"-m3", "c", "arc", "src/filelink", "src/dirlink"});
    EXPECT_EQ(folder.exitCode, 1) << folder.err;
    EXPECT_TRUE(has(folder.err, "src\\dirlink: Is a directory\n")) << folder.err;
    EXPECT_FALSE(suite::fileExists(dir.file("arc.tesk")));

    const suite::RunResult r = tesk(dir, {"-m3", "c", "arc", "src/filelink"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "\n1 files\n")) << r.err;
    EXPECT_FALSE(has(r.err, "Link to a folder")) << r.err;
    const std::map<std::string, std::string> want = {{"src\\filelink", listedChecksum(real)}};
    EXPECT_EQ(listedRows(tesk(dir, {"l", "arc"}).out), want);

    const std::string archive = suite::readFile(dir.file("arc.tesk"));
    const suite::RunResult same = tesk(dir, {"-m3", "a", "arc", "src/filelink"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_TRUE(has(same.err, "Identical, not updated: src\\filelink\n")) << same.err;
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), archive);

    const suite::RunResult dangling = tesk(dir, {"-m3", "a", "arc", "src/dangling"});
    EXPECT_EQ(dangling.exitCode, 1) << dangling.err;
    EXPECT_TRUE(has(dangling.err, "src\\dangling: No such file or directory\n")) << dangling.err;
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), archive);
}

} // namespace
