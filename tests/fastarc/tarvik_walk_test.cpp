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
        // No file lies in this folder, so makeFile would never make it.
        mkdir(dir.file("empty").c_str(), 0777);
    }
    // The last argument must be the archive's name relative to the folder of the run, because the
    // archive is read back from there. A failed run is reported here, at the exit code, before its
    // entries are compared.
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
    // The names come out sorted, not in the order the constructor made them, and without -r no
    // folder is recorded.
    EXPECT_EQ(t.archive({"*", "flat.tq"}), (Entries{"F a.dat", "F b.txt", "F c.txt"}));
    // The pattern selects files but not folders: "empty" and "other" are recorded with nothing in
    // them, and "dir.txt" is entered as a folder although its name matches. Its q.dat does not
    // match and is left out.
    EXPECT_EQ(t.archive({"-r", "*.txt", "all.tq"}),
              (Entries{"F b.txt", "F c.txt", "D dir.txt", "U", "D empty", "U", "D other", "U", "D sub", "F x.txt",
                       "D deep", "F z.txt", "U", "U"}));
    // A leading "./" changes nothing; a directory part archives that
    // directory's files at the top level.
    EXPECT_EQ(t.archive({"-r", "./*.txt", "dot.tq"}), t.archive({"-r", "*.txt", "nodot.tq"}));
    // entries passes over the chunks, so the whole archives are compared as well.
    EXPECT_EQ(readFile(t.dir.file("dot.tq")), readFile(t.dir.file("nodot.tq")));
    // "sub" itself gets no record; the names start below it.
    EXPECT_EQ(t.archive({"sub/*.txt", "part.tq"}), (Entries{"F x.txt"}));
    EXPECT_EQ(t.archive({"-r", "sub/*", "subtree.tq"}), (Entries{"F x.txt", "F y.dat", "D deep", "F z.txt", "U"}));
    // Run inside a subdirectory, "*" archives it under bare names.
    EXPECT_EQ(t.archive({"*", "../top.tq"}, t.dir.file("sub")), (Entries{"F x.txt", "F y.dat"}));
}

TEST(TarvikWalk, PatternsMatchByTheSameRuleWithAndWithoutRecursion)
{
    // Only "*" and "?" are wildcards; "[" stands for itself.
    suite::TempDir dir;
    for (const char* f : {"[a].txt", "a.txt", "ab.txt"})
        writeFile(dir.file(f), f);
    struct Case { const char* pattern; Entries archived; };
    // Read as a set, "[a].txt" would match a.txt, but only the name with the brackets may come
    // out. "?" stands for exactly one character, so ab.txt does not match "?.txt".
    const Case cases[] = {
        {"[a].txt", {"F [a].txt"}},
        {"?.txt", {"F a.txt"}},
        {"[*", {"F [a].txt"}},
    };
    for (const char* flags : {"-T1", "-rT1"}) {
        for (const Case& c : cases) {
            ASSERT_EQ(tarvik(dir.path(), {flags, c.pattern, "../p.tq"}).exitCode, 0) << flags << c.pattern;
            EXPECT_EQ(entries(readFile(dir.path() + "/../p.tq")), c.archived) << flags << " " << c.pattern;
            // The archive lies beside the temporary folder, not in it. It is removed after each
            // run so that the next one cannot be judged by an old file.
            std::remove((dir.path() + "/../p.tq").c_str());
        }
    }
}

TEST(TarvikWalk, TheArchiveBeingWrittenIsNeverArchived)
{
    Tree t;
    // The folder's own last name, needed to spell a path that leaves the folder and comes back
    // into it.
    const std::string name = t.dir.path().substr(t.dir.path().rfind('/') + 1);
    // Four spellings of a file in the walked folder: bare, through "sub/..", through the parent,
    // and absolute. None of them but the first equals the name the walk finds, so comparing names
    // as text would not be enough.
    for (const std::string& destination : {std::string("self.tq"), std::string("sub/../self.tq"),
                                            "../" + name + "/self.tq", t.dir.file("SELF.tq")}) {
        // Both names go before each run. A self.tq left from the round before would be an ordinary
        // source file while SELF.tq is written, and "*" would archive it.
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
    // With -o there is no archive argument: the pattern comes last and the archive is read from
    // r.out.
    const suite::RunResult r = tarvik(out.path(), {"-o", "*"});
    EXPECT_EQ(entries(r.out), (Entries{"F keep"}));
}

namespace {

std::string skipped(const std::string& path)
{
    // Only kClear comes before the text, without the further carriage returns that fatalLine adds,
    // since the run goes on after this message.
    return kClear + "tarvik: Error opening source file '" + path + "' - skipped\n";
}

std::string notEntered(const std::string& path)
{
    return kClear + "tarvik: Link to directory '" + path + "' - not entered\n";
}

// tree/: real.txt, link.txt -> real.txt, sub/s.txt, linkdir -> sub and
// loop -> . (a link that would never end if it were entered).
struct LinkTree {
    suite::TempDir dir;
    LinkTree()
    {
        // The files come first because makeFile also makes tree/ and tree/sub, and symlink makes
        // no folders. The link targets are relative to tree/, where the links lie, so "." is tree/
        // itself.
        makeFile(dir.file("tree/real.txt"), "real");
        makeFile(dir.file("tree/sub/s.txt"), "s");
        symlink("real.txt", dir.file("tree/link.txt").c_str());
        symlink("sub", dir.file("tree/linkdir").c_str());
        symlink(".", dir.file("tree/loop").c_str());
    }
};

} // namespace

TEST(TarvikWalk, ALinkToAFileIsArchivedAsTheFileAndALinkToAFolderIsNotEntered)
{
    struct Case { std::vector<std::string> args; std::string err; Entries archived; };
    // Standard error is compared whole, so an empty err demands silence. A link to a file is
    // stored under the link's name, not its target's.
    const Case cases[] = {
        {{"-r", "tree/*", "l.tq"}, notEntered("tree/linkdir") + notEntered("tree/loop"),
         {"F link.txt", "F real.txt", "D sub", "F s.txt", "U"}},
        // Without -r folders are not taken, links to them neither, silently.
        {{"tree/*", "l.tq"}, "", {"F link.txt", "F real.txt"}},
        // The source named is a link to a file.
        {{"tree/link.txt", "l.tq"}, "", {"F link.txt"}},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so that neither l.tq nor out/ is left from the one before.
        LinkTree t;
        const suite::RunResult r = tarvik(t.dir.path(), c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args[1] << r.err;
        EXPECT_EQ(r.err, c.err) << c.args[1];
        EXPECT_EQ(entries(readFile(t.dir.file("l.tq"))), c.archived) << c.args[1];
        // Restored, the link is a file with its target's bytes.
        mkdir(t.dir.file("out").c_str(), 0777);
        ASSERT_EQ(tarvik(t.dir.path(), {"-d", "l.tq", "out"}).exitCode, 0);
        EXPECT_EQ(readFile(t.dir.file("out/link.txt")), "real") << c.args[1];
    }
}

TEST(TarvikWalk, WhatCannotBeOpenedAsAFileFollowsTheContinueRule)
{
    suite::TempDir dir;
    writeFile(dir.file("plain"), "plain");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here: a plain
    // open would hang the run instead of giving the error expected below.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);
    ASSERT_EQ(symlink("missing-target", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(symlink("fifo", dir.file("link-to-fifo").c_str()), 0);
    // bind makes the socket's node in the folder, and open fails on such a node.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("sock");
    // Strictly less, so that a zero byte is left after the path; the braces that cleared address
    // put it there.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case { const char* flags; const char* pattern; int exitCode; std::string err; };
    // With -C the four messages come in name order, the exit code is 1 and "plain" is still
    // archived. Without it the first name that fails ends the run, which for "*" is "dangling";
    // the other kinds therefore each need a pattern of their own.
    const Case cases[] = {
        {"-rC", "*", 1, skipped("dangling") + skipped("fifo") + skipped("link-to-fifo") + skipped("sock")},
        {"-r", "*", 255, fatalLine("Error opening source file 'dangling' - aborted")},
        {"-r", "fifo", 255, fatalLine("Error opening source file 'fifo' - aborted")},
        {"-r", "link-to-fifo", 255, fatalLine("Error opening source file 'link-to-fifo' - aborted")},
        {"-r", "sock", 255, fatalLine("Error opening source file 'sock' - aborted")},
    };
    for (const Case& c : cases) {
        // The archive goes to the parent so that "*" does not meet it in a later round.
        const suite::RunResult r = tarvik(dir.path(), {c.flags, c.pattern, "../w.tq"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.flags << " " << c.pattern;
        EXPECT_EQ(r.err, c.err) << c.flags << " " << c.pattern;
        if (c.exitCode != 255)  // complete but for what was passed over
            EXPECT_EQ(entries(readFile(dir.path() + "/../w.tq")), (Entries{"F plain"}));
        else
            EXPECT_FALSE(suite::fileExists(dir.path() + "/../w.tq")) << c.flags << " " << c.pattern;
        std::remove((dir.path() + "/../w.tq").c_str());
    }
    close(sock);
}

TEST(TarvikWalk, AFolderThatCannotBeReadFollowsTheContinueRule)
{
    suite::TempDir dir;
    // The run may be made as nobody, who has to pass through this folder and create c.tq in it.
    chmod(dir.path().c_str(), 0777);
    for (const char* f : {"src/a", "src/locked/x", "src/listonly/y"})
        makeFile(dir.file(f), f);
    // The modes are set by chmod because the umask cuts down what mkdir asks for.
    for (const char* d : {"src", "src/locked", "src/listonly"})
        chmod(dir.file(d).c_str(), 0777);
    chmod(dir.file("src/a").c_str(), 0644);
    // No rights at all, and names that can be read but not looked at.
    chmod(dir.file("src/locked").c_str(), 0);
    // Read without search permission: the name "y" can be listed, but neither examined nor opened.
    // The message expected is about the folder, not about y.
    chmod(dir.file("src/listonly").c_str(), 0444);

    struct Case { std::vector<std::string> args; int exitCode; std::string err; Entries archived; };
    // Under -C a folder that cannot be read still gets its "D" and "U" with nothing between them.
    // Without -C "listonly" sorts before "locked" and ends the run first, so "locked" is tested
    // through a pattern that names it.
    const Case cases[] = {
        {{"-rC", "*", "../c.tq"}, 1,
         kClear + "tarvik: Error opening source directory 'listonly' - skipped\n" + kClear +
             "tarvik: Error opening source directory 'locked' - skipped\n",
         {"F a", "D listonly", "U", "D locked", "U"}},
        {{"-r", "*", "../c.tq"}, 255, fatalLine("Error opening source directory 'listonly' - aborted"), {}},
        {{"-r", "locked/*", "../c.tq"}, 255, fatalLine("Error opening source directory 'locked' - aborted"), {}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since asUnprivilegedUser changes both the arguments and the
        // program.
        Invocation run;
        run.workDir = dir.file("src");
        run.args = c.args;
        if (!asUnprivilegedUser(run))
            GTEST_SKIP() << "running as root without setpriv";
        const suite::RunResult r = tarvik(run);
        if (setprivFailed(r))
            GTEST_SKIP() << "nobody cannot run tarvik8 here: " << r.err;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << r.err;
        EXPECT_EQ(r.err, c.err) << c.args[1];
        if (c.exitCode != 255)
            EXPECT_EQ(entries(readFile(dir.file("c.tq"))), c.archived);
        else
            EXPECT_FALSE(suite::fileExists(dir.file("c.tq"))) << c.args[1];
        std::remove(dir.file("c.tq").c_str());
    }
    // Without write and search permission the files inside could not be removed by an ordinary
    // user.
    chmod(dir.file("src/locked").c_str(), 0777);
    chmod(dir.file("src/listonly").c_str(), 0777);
}

TEST(TarvikWalk, ContinueSkipsFilesThatCannotBeOpened)
{
    suite::TempDir dir;
    const std::string src = dir.file("src");
    mkdir(src.c_str(), 0777);
    chmod(dir.path().c_str(), 0777);
    chmod(src.c_str(), 0777);
    writeFile(src + "/a", "a");
    writeFile(src + "/locked", "locked");
    chmod((src + "/a").c_str(), 0644);
    // The name can still be listed, because that depends on the folder's mode; only opening the
    // file fails.
    chmod((src + "/locked").c_str(), 0);
    bool possible = true;
    // Sets possible as a side effect and returns an empty result when the user cannot be changed,
    // so possible has to be checked before the result means anything.
    auto run = [&](std::vector<std::string> args) {
        Invocation i;
        i.workDir = src;
        i.args = std::move(args);
        possible = asUnprivilegedUser(i);
        return possible ? tarvik(i) : suite::RunResult{};
    };
    suite::RunResult r = run({"-C", "*", "../c.tq"});
    if (!possible || setprivFailed(r))
        GTEST_SKIP() << "cannot run tarvik8 as another user here: " << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;  // the archive is made, but not of everything
    EXPECT_EQ(r.err, kClear + "tarvik: Error opening source file 'locked' - skipped\n");
    EXPECT_EQ(entries(readFile(dir.file("c.tq"))), (Entries{"F a"}));
    // A second archive name, so that c.tq from the run above cannot be mistaken for this one's.
    // "a" sorts before "locked" and could be read, yet no archive may be left.
    r = run({"*", "../d.tq"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, fatalLine("Error opening source file 'locked' - aborted"));
    EXPECT_FALSE(suite::fileExists(dir.file("d.tq")));
}

TEST(TarvikWalk, NamesThatRestoringWouldRefuseAreNotStored)
{
    // A "\" parts the steps of a stored name, "c:" is a drive and "..",
    // or a path from the root, climbs out of the destination: such a file
    // could never be restored as itself.
    suite::TempDir dir;
    makeFile(dir.file("src/a"), "one\n");
    // On this system a backslash is an ordinary character: this is one file named "..\x" in src,
    // and makeFile parts paths at "/" only.
    makeFile(dir.file("src/..\\x"), "two\n");
    makeFile(dir.file("src/c:notes.txt"), "three\n");
    makeFile(dir.file("src/z"), "four\n");
    makeFile(dir.file("src/c:dir/f"), "five\n");
    makeFile(dir.file("src/d\\e/f"), "six\n");
    writeFile(dir.file("payload"), "data\n");
    auto refused = [](const std::string& why, const std::string& name, const char* end) {
        return why + " '" + name + "' - " + end;
    };
    // Hides the function of the same name above, whose message has a fixed reason.
    auto skipped = [&](const std::string& why, const std::string& name) {
        return kClear + "tarvik: " + refused(why, name, "skipped") + "\n";
    };
    struct Case { std::vector<std::string> args; std::string stdinData; int exitCode; std::string err; Entries archived; };
    // "src/c*" without -r reaches only the file c:notes.txt. "src/[*" matches no file, so the
    // first thing refused is a folder, c:dir. With -rC the files are reported before the folders,
    // and a refused folder leaves neither a "D" record nor its contents.
    const Case cases[] = {
        {{"src/*", "n.tq"}, "", 255, fatalLine(refused("Backslash in name", "src/..\\x", "aborted")), {}},
        {{"src/c*", "n.tq"}, "", 255, fatalLine(refused("Drive prefix in name", "src/c:notes.txt", "aborted")), {}},
        {{"-r", "src/[*", "n.tq"}, "", 255, fatalLine(refused("Drive prefix in name", "src/c:dir", "aborted")), {}},
        {{"-C", "src/*", "n.tq"}, "", 1,
         skipped("Backslash in name", "src/..\\x") + skipped("Drive prefix in name", "src/c:notes.txt"),
         {"F a", "F z"}},
        {{"-rC", "src/*", "n.tq"}, "", 1,
         skipped("Backslash in name", "src/..\\x") + skipped("Drive prefix in name", "src/c:notes.txt") +
             skipped("Drive prefix in name", "src/c:dir") + skipped("Backslash in name", "src/d\\e"),
         {"F a", "F z"}},
        // The name given for standard input is checked before anything is
        // written, -C or not.
        {{"-i", "../payload", "n.tq"}, "data\n", 255, fatalLine(refused("Parent directory in name", "../payload", "aborted")), {}},
        {{"-iC", "/abs/payload", "n.tq"}, "data\n", 255, fatalLine(refused("Absolute name", "/abs/payload", "aborted")), {}},
        {{"-io", "c:payload"}, "data\n", 255, kBanner + fatalLine(refused("Drive prefix in name", "c:payload", "aborted")), {}},
        {{"-i", "sub/", "n.tq"}, "data\n", 255, fatalLine(refused("No file name in", "sub/", "aborted")), {}},
    };
    for (const Case& c : cases) {
        Invocation run;
        run.workDir = dir.path();
        run.args = c.args;
        run.stdinData = c.stdinData;
        const suite::RunResult r = tarvik(run);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        EXPECT_EQ(r.err, c.err) << what;
        // The banner goes to standard output when the archive is a file. With -io standard output
        // is kept for the archive, so the banner is expected in err and out must be empty.
        EXPECT_EQ(r.out, c.args.back() == "n.tq" ? kBanner : "") << what;
        if (c.exitCode == 255) {
            EXPECT_FALSE(suite::fileExists(dir.file("n.tq"))) << what;
            continue;
        }
        EXPECT_EQ(entries(readFile(dir.file("n.tq"))), c.archived) << what;
        // What was stored comes back whole.
        mkdir(dir.file("out").c_str(), 0777);
        EXPECT_EQ(tarvik(dir.path(), {"-d", "n.tq", "out"}).exitCode, 0) << what;
        // Comparing the whole tree also shows that nothing else was restored. Both cases that get
        // this far store the same two files.
        EXPECT_EQ(readTree(dir.file("out")), (std::map<std::string, std::string>{{"a", "one\n"}, {"z", "four\n"}}));
        // Later cases use the same names, and those that abort check that n.tq does not exist.
        EXPECT_EQ(system(("rm -rf '" + dir.file("out") + "' '" + dir.file("n.tq") + "'").c_str()), 0);
    }
}
