// Which files the walk archives, in which order, and what it leaves out.

#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarvik_test;
using suite::readFile;
using suite::writeFile;
using Entries = std::vector<std::string>;

namespace {

// top: b.txt, a.dat, c.txt; sub/: x.txt, y.dat, deep/: z.txt; empty/;
// other/: w.dat; a directory that matches *.txt: dir.txt/ holding q.dat.
struct Tree {
    suite::TempDir dir;
    Tree()
    {
        for (const char* f : {"b.txt", "a.dat", "c.txt", "sub/x.txt", "sub/y.dat", "sub/deep/z.txt", "other/w.dat",
                              "dir.txt/q.dat"})
            makeFile(dir.file(f), std::string("content of ") + f);
        mkdir(dir.file("empty").c_str(), 0777);
    }
    Entries archive(const std::vector<std::string>& args, const std::string& where = "")
    {
        const std::string base = where.empty() ? dir.path() : where;
        const suite::RunResult r = tarvik(base, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return entries(readFile(base + "/" + args.back()));
    }
};

} // namespace

TEST(TarvikWalk, FilesFirstThenEachSubdirectoryInOrder)
{
    Tree t;
    EXPECT_EQ(t.archive({"*", "flat.tq"}), (Entries{"F a.dat", "F b.txt", "F c.txt"}));
    EXPECT_EQ(t.archive({"-r", "*.txt", "all.tq"}),
              (Entries{"F b.txt", "F c.txt", "D dir.txt", "U", "D empty", "U", "D other", "U", "D sub", "F x.txt",
                       "D deep", "F z.txt", "U", "U"}));
    // A leading "./" changes nothing; a directory part archives that
    // directory's files at the top level.
    EXPECT_EQ(t.archive({"-r", "./*.txt", "dot.tq"}), t.archive({"-r", "*.txt", "nodot.tq"}));
    EXPECT_EQ(readFile(t.dir.file("dot.tq")), readFile(t.dir.file("nodot.tq")));
    EXPECT_EQ(t.archive({"sub/*.txt", "part.tq"}), (Entries{"F x.txt"}));
    EXPECT_EQ(t.archive({"-r", "sub/*", "subtree.tq"}), (Entries{"F x.txt", "F y.dat", "D deep", "F z.txt", "U"}));
    // Run inside a subdirectory, "*" archives it under bare names.
    EXPECT_EQ(t.archive({"*", "../top.tq"}, t.dir.file("sub")), (Entries{"F x.txt", "F y.dat"}));
}

TEST(TarvikWalk, TheArchiveBeingWrittenIsNeverArchived)
{
    Tree t;
    const std::string name = t.dir.path().substr(t.dir.path().rfind('/') + 1);
    for (const std::string& destination : {std::string("self.tq"), std::string("sub/../self.tq"),
                                            "../" + name + "/self.tq", t.dir.file("SELF.tq")}) {
        std::remove(t.dir.file("self.tq").c_str());
        std::remove(t.dir.file("SELF.tq").c_str());
        const suite::RunResult r = tarvik(t.dir.path(), {"*", destination});
        ASSERT_EQ(r.exitCode, 0) << destination << r.err;
        const std::string made = destination == t.dir.file("SELF.tq") ? "SELF.tq" : "self.tq";
        EXPECT_EQ(entries(readFile(t.dir.file(made))), (Entries{"F a.dat", "F b.txt", "F c.txt"})) << destination;
    }
    // Written to standard output redirected into the walked folder: the same.
    suite::TempDir out;
    writeFile(out.file("keep"), "kept");
    const suite::RunResult r = tarvik(out.path(), {"-o", "*"});
    EXPECT_EQ(entries(r.out), (Entries{"F keep"}));
}

TEST(TarvikWalk, OnlyRegularFilesAndDirectoriesAreTaken)
{
    suite::TempDir dir;
    writeFile(dir.file("plain"), "plain");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);
    ASSERT_EQ(symlink("missing-target", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(symlink("plain", dir.file("link").c_str()), 0);
    mkdir(dir.file("real").c_str(), 0777);
    writeFile(dir.file("real/inside"), "inside");
    ASSERT_EQ(symlink("real", dir.file("linkdir").c_str()), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("sock");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const suite::RunResult r = tarvik(dir.path(), {"-r", "*", "../w.tq"});
    close(sock);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto skipped = [](const std::string& name) {
        return kClear + "tarvik: Error opening source file '" + name + "' - skipped\n";
    };
    EXPECT_EQ(r.err, skipped("dangling") + skipped("fifo") + skipped("link") + skipped("linkdir") + skipped("sock"));
    EXPECT_EQ(entries(readFile(dir.path() + "/../w.tq")), (Entries{"F plain", "D real", "F inside", "U"}));
    std::remove((dir.path() + "/../w.tq").c_str());
}

TEST(TarvikWalk, ContinueSkipsFilesThatCannotBeOpened)
{
    // Permissions are the only way to make a regular file unreadable here,
    // and they do not hold for root: root runs tarvik as nobody instead.
    const bool root = geteuid() == 0;
    const char* const setpriv = "/usr/bin/setpriv";
    if (root && access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "running as root without setpriv to run tarvik as another user";
    suite::TempDir dir;
    const std::string src = dir.file("src");
    mkdir(src.c_str(), 0777);
    chmod(dir.path().c_str(), 0777);
    chmod(src.c_str(), 0777);
    writeFile(src + "/a", "a");
    writeFile(src + "/locked", "locked");
    chmod((src + "/a").c_str(), 0644);
    chmod((src + "/locked").c_str(), 0);
    auto run = [&](std::vector<std::string> args) {
        Invocation i;
        i.workDir = src;
        i.args = std::move(args);
        if (root) {
            i.args.insert(i.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                           suite::programPath("tarvik8")});
            i.program = setpriv;
        }
        return tarvik(i);
    };
    suite::RunResult r = run({"-C", "*", "../c.tq"});
    if (root && r.err.rfind("setpriv", 0) == 0)
        GTEST_SKIP() << "nobody cannot run tarvik8 here: " << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, kClear + "tarvik: Error opening source file 'locked' - skipped\n");
    EXPECT_EQ(entries(readFile(dir.file("c.tq"))), (Entries{"F a"}));
    r = run({"*", "../d.tq"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, fatalLine("Error opening source file 'locked' - aborted"));
    EXPECT_FALSE(suite::fileExists(dir.file("d.tq")));
}
