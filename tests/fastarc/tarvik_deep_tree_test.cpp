// Trees deeper than the system's path limit are archived and restored
// whole, and a folder that cannot be made on restore ends the run rather
// than losing what the archive holds below it.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;

namespace {

// 45 folders of 101-character names: the deepest files lie well past
// PATH_MAX from the working directory.
constexpr int kDepth = 45;
const std::string kFolderName(101, 'n');

} // namespace

TEST(TarvikDeepTree, ArchivedAndRestoredWhole)
{
    suite::TempDir dir;
    const std::string deepest = makeDeepTree(dir.file("tree"), kDepth, kFolderName);
    ASSERT_GT(deepest.size(), size_t(PATH_MAX));
    const auto tree = readTree(dir.file("tree"));
    ASSERT_EQ(tree.size(), size_t(2 * kDepth));

    suite::RunResult r = tarvik(dir.path(), {"-r", "tree/*", "deep.tq"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(entries(readFile(dir.file("deep.tq"))).size(), size_t(3 * kDepth));  // D, F, U each

    mkdir(dir.file("out").c_str(), 0777);
    struct Case { const char* flags; int exitCode; std::string err; bool restored; };
    const std::string firstFile = "out/0" + kFolderName.substr(1) + "/f.txt";
    const Case cases[] = {
        {"-D", 0, "", false},
        {"-d", 0, "", true},
        // Every file is there now: each is replaced by a whole one, also
        // those whose path from here is too long for the system.
        {"-df", 0, "", true},
        {"-d", 255, fatalLine("Destination file '" + firstFile + "' already exists - aborted"), true},
    };
    for (const Case& c : cases) {
        r = tarvik(dir.path(), {c.flags, "deep.tq", "out"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.flags;
        EXPECT_EQ(r.err, c.err) << c.flags;
        EXPECT_TRUE(readTree(dir.file("out")) == (c.restored ? tree : decltype(tree){})) << c.flags;
    }
}

TEST(TarvikDeepTree, AFolderThatCannotBeMadeEndsTheRestore)
{
    const std::string archive = ArchiveBuilder().dir("x").leave().dir("y").file("f").chunk(0, "data").end().leave().str();
    struct Case { std::string blocker; std::string destination; std::string err; };
    const Case cases[] = {
        // A file where the folder must go, even with nothing inside it.
        {"out/x", "out", fatalLine("Error creating destination directory 'out/x' - aborted")},
        // A destination that is not there.
        {"", "missing", fatalLine("Error creating destination directory 'missing/x' - aborted")},
    };
    for (const Case& c : cases) {
        suite::TempDir dir;
        writeFile(dir.file("a.tq"), archive);
        mkdir(dir.file("out").c_str(), 0777);
        if (!c.blocker.empty())
            writeFile(dir.file(c.blocker), "a file");
        const suite::RunResult r = tarvik(dir.path(), {"-d", "a.tq", c.destination});
        EXPECT_EQ(r.exitCode, 255) << c.destination;
        EXPECT_EQ(r.err, c.err) << c.destination;
        EXPECT_FALSE(suite::fileExists(dir.file("out/y/f")));
    }
}

TEST(TarvikDeepTree, ALinkInPlaceOfAFolderIsNotEntered)
{
    suite::TempDir dir;
    makeFile(dir.file("src/sub/f"), "archived\n");
    makeFile(dir.file("src/t/g"), "restored\n");
    ASSERT_EQ(tarvik(dir.file("src"), {"-r", "*", "../tree.tq"}).exitCode, 0);
    Invocation typed;
    typed.workDir = dir.path();
    typed.args = {"-i", "sub/f", "typed.tq"};
    typed.stdinData = "typed\n";
    ASSERT_EQ(tarvik(typed).exitCode, 0);
    writeFile(dir.file("nested.tq"),
              ArchiveBuilder().dir("a").dir("b").file("f").chunk(0, "x").end().leave().leave().str());
    writeFile(dir.file("victim"), "VICTIM\n");

    auto notEntered = [](const std::string& path) {
        return kClear + "tarvik: Link in place of directory '" + path + "' - its files not restored\n";
    };
    using Tree = std::map<std::string, std::string>;
    struct Case { const char* flags; const char* archive; std::string link; std::string target; Tree restored; };
    const Case cases[] = {
        {"-d", "tree.tq", "sub", "outside", {{"t", "<dir>"}, {"t/g", "restored\n"}}},
        {"-df", "tree.tq", "sub", "outside", {{"t", "<dir>"}, {"t/g", "restored\n"}}},
        {"-D", "tree.tq", "sub", "outside", {}},
        {"-d", "tree.tq", "sub", "victim", {{"t", "<dir>"}, {"t/g", "restored\n"}}},
        {"-d", "tree.tq", "sub", "nothing", {{"t", "<dir>"}, {"t/g", "restored\n"}}},
        // A name given with -i is a path: each of its steps is a folder.
        {"-df", "typed.tq", "sub", "outside", {}},
        {"-d", "nested.tq", "a/b", "outside", {{"a", "<dir>"}}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.flags) + " " + c.archive + " " + c.target;
        mkdir(dir.file("outside").c_str(), 0777);
        mkdir(dir.file("dest").c_str(), 0777);
        mkdir(dir.file("dest/a").c_str(), 0777);
        const std::string target = dir.file(c.target);
        ASSERT_EQ(symlink(target.c_str(), dir.file("dest/" + c.link).c_str()), 0);
        const suite::RunResult r = tarvik(dir.path(), {c.flags, c.archive, "dest"});
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_EQ(r.err, notEntered("dest/" + c.link)) << what;
        Tree expected = c.restored;
        expected["a"] = "<dir>";
        expected[c.link] = "-> " + target;
        EXPECT_TRUE(readTree(dir.file("dest")) == expected) << what;
        // Nothing made or changed outside the destination.
        EXPECT_TRUE(readTree(dir.file("outside")).empty()) << what;
        EXPECT_EQ(readFile(dir.file("victim")), "VICTIM\n") << what;
        EXPECT_FALSE(suite::fileExists(dir.file("nothing"))) << what;
        EXPECT_EQ(system(("rm -rf '" + dir.file("dest") + "'").c_str()), 0);
    }
}
