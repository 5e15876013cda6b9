// tesk on files that are there but cannot be read, and on names that look
// like wildcards: a user's file is never dropped from an archive, never
// taken for another, and a file that could not be read never passes for
// success.
#include "tesk_e2e_support.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tesk_test::listedChecksum;
using tesk_test::listedRows;
using tesk_test::readTree;
using tesk_test::tesk;
using tesk_test::Tree;
using tesk_test::writeTree;

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Root reads a file whatever its mode, so as root every run drops to an
// ordinary user in a forked child; the tree is handed to that user first,
// so that it may still write the archive and its temporary files.
void handToUser(const suite::TempDir& dir)
{
    if (geteuid() != 0)
        return;
    ASSERT_EQ(lchown(dir.path().c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
}

void writeAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

suite::RunResult teskAsUser(const suite::TempDir& dir, const std::vector<std::string>& args)
{
    if (geteuid() != 0)
        return tesk(dir, args);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(99);
        const suite::RunResult r = tesk(dir, args);
        writeAll(pipeFds[1], std::to_string(r.exitCode) + " " + std::to_string(r.signal) + " "
                                 + std::to_string(r.timedOut) + " " + std::to_string(r.out.size()) + "\n"
                                 + r.out + r.err);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    suite::RunResult r;
    const size_t eol = text.find('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || eol == std::string::npos) {
        ADD_FAILURE() << "the child that runs as an ordinary user failed";
        return r;
    }
    int timedOut = 0;
    size_t outSize = 0;
    std::sscanf(text.c_str(), "%d %d %d %zu", &r.exitCode, &r.signal, &timedOut, &outSize);
    r.timedOut = timedOut != 0;
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timedOut);
    r.out = text.substr(eol + 1, outSize);
    r.err = text.substr(eol + 1 + outSize);
    return r;
}

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// What stands at a path, as far as a run could have changed it.
std::string whatIsAt(const std::string& path)
{
    if (fs::is_symlink(path))
        return "link to " + fs::read_symlink(path).string();
    if (fs::is_directory(path))
        return "folder";
    return "file of " + std::to_string(fs::file_size(path)) + " bytes, mode "
           + std::to_string(static_cast<int>(fs::status(path).permissions()));
}

// What stands at a.txt's name instead of a file that can be read, and the
// system's text for it.
struct Unreadable {
    const char* how;
    const char* error;
    void (*make)(const std::string& path);
};

const Unreadable kUnreadable[] = {
    {"no read permission", "Permission denied", [](const std::string& p) { fs::permissions(p, fs::perms::none); }},
    {"a folder", "Is a directory",
     [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
     }},
    {"a link to nothing", "No such file or directory",
     [](const std::string& p) {
         fs::remove(p);
         fs::create_symlink("nowhere", p);
     }},
    {"a link to itself", "Too many levels of symbolic links",
     [](const std::string& p) {
         fs::remove(p);
         fs::create_symlink("a.txt", p);
     }},
};

// u compares every archived file: one that is there but cannot be read is
// reported and keeps its segments, the rest is updated, and u exits with 1.
// x leaves it as it is.
TEST(TeskUnreadable, AnArchivedFileThatCannotBeReadIsKeptAndFailsTheRun)
{
    for (const Unreadable& u : kUnreadable) {
        SCOPED_TRACE(u.how);
        suite::TempDir dir;
        writeTree(dir.path(), {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
        handToUser(dir);
        ASSERT_EQ(teskAsUser(dir, {"-m3", "c", "arc", "a.txt", "b.txt", "c.txt"}).exitCode, 0);
        suite::writeFile(dir.file("b.txt"), "beta, changed");
        fs::remove(dir.file("c.txt"));
        u.make(dir.file("a.txt"));
        handToUser(dir);

        const suite::RunResult updated = teskAsUser(dir, {"-m3", "u", "arc"});
        EXPECT_EQ(updated.exitCode, 1) << updated.err;
        EXPECT_TRUE(has(updated.err, std::string("\na.txt: ") + u.error + "\n")) << updated.err;
        EXPECT_FALSE(has(updated.err, "Deleted from archive: a.txt")) << updated.err;
        EXPECT_TRUE(has(updated.err, "Deleted from archive: c.txt\n")) << updated.err;
        const std::map<std::string, std::string> rows = listedRows(tesk(dir, {"l", "arc"}).out);
        const std::map<std::string, std::string> want = {{"a.txt", listedChecksum("alpha")},
                                                         {"b.txt", listedChecksum("beta, changed")}};
        EXPECT_EQ(rows, want);

        // a names it: nothing to add, the archive stays, and the run fails
        const std::string archive = suite::readFile(dir.file("arc.tesk"));
        const suite::RunResult added = teskAsUser(dir, {"-m3", "a", "arc", "a.txt"});
        EXPECT_EQ(added.exitCode, 1) << added.err;
        EXPECT_TRUE(has(added.err, std::string("\na.txt: ") + u.error + "\n")) << added.err;
        EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), archive);

        const std::string standing = whatIsAt(dir.file("a.txt"));
        for (const char* force : {"", "-f"}) {
            std::vector<std::string> args = {"x", "arc"};
            if (*force)
                args.insert(args.begin(), force);
            const suite::RunResult extracted = teskAsUser(dir, args);
            EXPECT_EQ(extracted.exitCode, 1) << force << extracted.err;
            EXPECT_TRUE(has(extracted.err, std::string("\na.txt: ") + u.error + "\n")) << extracted.err;
            EXPECT_EQ(whatIsAt(dir.file("a.txt")), standing);
        }
    }
}

// A FIFO at an archived name is neither read nor waited on: it cannot be
// compared, and it cannot be stored either.
TEST(TeskUnreadable, AFifoAtAnArchivedNameIsNotWaitedOn)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "a.txt", "b.txt"}).exitCode, 0);
    const std::string archive = suite::readFile(dir.file("arc.tesk"));
    fs::remove(dir.file("a.txt"));
    ASSERT_EQ(mkfifo(dir.file("a.txt").c_str(), 0644), 0);
    const suite::RunResult r = tesk(dir, {"-m3", "u", "arc"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(has(r.err, "a.txt: not a regular file\n")) << r.err;
    EXPECT_TRUE(has(r.err, "Archive arc.tesk not updated\n")) << r.err;
    EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), archive);
    const suite::RunResult x = tesk(dir, {"x", "arc"});
    EXPECT_TRUE(has(x.err, "Cannot compare, NOT extracted: a.txt\n")) << x.err;
}

// c, a and u with a file to store that cannot be opened, or a folder to
// walk that cannot be read, and c, a and d with a name or pattern that
// names no file (a typo must not cost the archive): the command fails and
// the archive is the one that was there before.
TEST(TeskUnreadable, AFileToStoreThatCannotBeOpenedOrIsNotThereLeavesTheArchiveAsItWas)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"old.txt", "an archived file"}, {"new.txt", "a new file"}, {"a.txt", "unreadable"},
                           {"in/a.txt", "unreadable"}, {"in/b.txt", "fine"}, {"lock/secret/s.txt", "hidden"},
                           {"lock/open.txt", "fine"}, {"noexec/n.txt", "listed, not reachable"}});
    handToUser(dir);
    ASSERT_EQ(teskAsUser(dir, {"-m3", "c", "arc", "old.txt"}).exitCode, 0);
    const std::string before = suite::readFile(dir.file("arc.tesk"));
    fs::permissions(dir.file("a.txt"), fs::perms::none);
    fs::permissions(dir.file("in/a.txt"), fs::perms::none);
    fs::permissions(dir.file("lock/secret"), fs::perms::none);
    fs::permissions(dir.file("noexec"), fs::perms::owner_read);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"c", "arc", "a.txt"}, "a.txt: Permission denied\n"},
        {{"c", "arc", "new.txt", "a.txt"}, "a.txt: Permission denied\n"},
        {{"a", "arc", "a.txt"}, "a.txt: Permission denied\n"},
        {{"a", "arc", "new.txt", "a.txt"}, "a.txt: Permission denied\n"},
        {{"u", "arc", "a.txt"}, "a.txt: Permission denied\n"},
        {{"-r", "a", "arc", "in"}, "in\\a.txt: Permission denied\n"},
        {{"-r", "c", "arc", "lock"}, "lock\\secret: Permission denied\n"},
        {{"-r", "u", "arc", "lock"}, "lock\\secret: Permission denied\n"},
        {{"-r", "c", "arc", "noexec"}, "noexec: Permission denied\n"},
        {{"c", "arc", "nosuchfile"}, "nosuchfile: No such file or directory\n"},
        {{"c", "arc", "new.txt", "nosuchfile"}, "nosuchfile: No such file or directory\n"},
        {{"c", "arc"}, "arc: No such file or directory\n"},
        {{"a", "arc", "new*.tx?", "zz*"}, "zz*: No such file or directory\n"},
        {{"a", "arc", "gone/new.txt"}, "gone\\new.txt: No such file or directory\n"},
        {{"a", "arc", "new.txt/x"}, "new.txt\\x: Not a directory\n"},
        {{"c", "arc", "in"}, "in: Is a directory\n"},
        {{"-r", "a", "arc", "in/"}, "in\\: Is a directory\n"},
        {{"-r", "c", "arc", "."}, ".: Is a directory\n"},
        {{"d", "arc", "nosuchfile"}, "nosuchfile: No such file or directory\n"},
        {{"d", "arc", "old.txt", "nosuchfile"}, "nosuchfile: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-m3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const suite::RunResult r = teskAsUser(dir, args);
        std::string line;
        for (const std::string& word : c.args)
            line += word + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(has(r.err, c.error)) << r.err;
        EXPECT_TRUE(has(r.err, "Archive arc.tesk not updated\n")) << r.err;
        EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), before);
    }
    fs::permissions(dir.file("lock/secret"), fs::perms::owner_all);
    fs::permissions(dir.file("noexec"), fs::perms::owner_all);
    fs::permissions(dir.file("a.txt"), fs::perms::owner_read);
    fs::permissions(dir.file("in/a.txt"), fs::perms::owner_read);
    EXPECT_EQ(readTree(dir.path()).size(), 9u) << "no temporary files left behind";
}

// A file that changes once it was planned fails the command, and c or a
// leave the archive as it was: no archive holds a file cut short, grown, or
// pieced together from an old and a new file. The change is made by the
// model's preprocessor, which the job runs on the first piece it reads, so
// it falls between the planning and the reading of the piece it concerns
// (with -t1 one job reads every piece in order: a, then g).
TEST(TeskChangingInput, AFileThatChangesWhileReadFailsTheCommand)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("hook.cfg"),
                     "comp 0 0 0 0 1 0 icm 12 hcomp *d=a halt pcomp sh hook.sh ; a> 255 ifnot out endif halt end");
    // the first time it runs, the preprocessor also runs change.sh
    suite::writeFile(dir.file("hook.sh"), "cp \"$1\" \"$2\"\n"
                                          "if [ -f change.sh ]; then sh change.sh; rm change.sh; fi\n");
    const std::string a = suite::pseudoText(20000, 21), g = suite::pseudoText(4000, 22);
    writeTree(dir.path(), {{"old", "an archived file"}});
    ASSERT_EQ(tesk(dir, {"-m3", "c", "arc", "old"}).exitCode, 0);
    const std::string before = suite::readFile(dir.file("arc.tesk"));
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* change; // a shell command; null: nothing changes
        const char* changed;
    } cases[] = {
        {"nothing", {"c", "new", "a", "g"}, nullptr, nullptr},
        {"cut", {"c", "arc", "a", "g"}, "truncate -s 1000 g", "g"},
        {"grown", {"c", "arc", "a", "g"}, "printf more >>g", "g"},
        {"replaced by a rename", {"c", "arc", "a", "g"}, "cp g g.new && mv g.new g", "g"},
        {"touched", {"c", "arc", "a", "g"}, "touch -d 2001-01-01 g", "g"},
        {"added to the archive and cut", {"a", "arc", "a", "g"}, "truncate -s 1000 g", "g"},
        // the preprocessor reads the file itself: a change while it does
        {"touched while read", {"c", "arc", "a", "g"}, "touch -d 2001-01-01 a", "a"},
        // pieces of 1000 bytes: the first one is read, then the file is cut
        {"cut after its first piece", {"-b0.001", "c", "arc", "g"}, "truncate -s 1000 g", "g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTree(dir.path(), {{"a", a}, {"g", g}});
        if (c.change != nullptr)
            suite::writeFile(dir.file("change.sh"), c.change);
        std::vector<std::string> args = {"-mhook", "-t1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const suite::RunResult r = tesk(dir, args);
        EXPECT_FALSE(fs::exists(dir.file("change.sh"))) << "the change was made";
        if (c.changed == nullptr) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(has(r.err, std::string(c.changed) + ": changed while being read\n")) << r.err;
        EXPECT_TRUE(has(r.err, "Archive arc.tesk not updated\n")) << r.err;
        EXPECT_EQ(suite::readFile(dir.file("arc.tesk")), before);
    }
    // what was made while nothing changed holds both files whole
    fs::create_directory(dir.file("e"));
    ASSERT_EQ(tesk(dir, {"x", "../new"}, -1, dir.file("e")).exitCode, 0);
    EXPECT_EQ(readTree(dir.file("e")), (Tree{{"a", a}, {"g", g}}));
}

// '*' and '?' are the only wildcards: brackets in a name match themselves,
// for the files c stores and for the ones d deletes.
TEST(TeskWildcards, OnlyStarAndQuestionMarkAreWildcards)
{
    suite::TempDir dir;
    const Tree tree = {{"x[1].txt", "bracketed"}, {"x1.txt", "plain"}, {"xa.txt", "letter"}};
    writeTree(dir.path(), tree);
    struct Case {
        const char* pattern;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"x[1].txt", {"x[1].txt"}},
        {"x[*", {"x[1].txt"}},
        {"x?.txt", {"x1.txt", "xa.txt"}},
        {"x*.txt", {"x1.txt", "x[1].txt", "xa.txt"}},
        {"x[a-z].txt", {}}, // names nothing: fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        fs::remove(dir.file("b.tesk"));
        const suite::RunResult r = tesk(dir, {"-m3", "c", "b", c.pattern});
        EXPECT_EQ(r.exitCode, c.stored.empty() ? 1 : 0) << r.err;
        EXPECT_EQ(has(r.err, std::string(c.pattern) + ": No such file or directory\n"), c.stored.empty()) << r.err;
        std::map<std::string, std::string> want;
        for (const std::string& name : c.stored)
            want[name] = listedChecksum(tree.at(name));
        EXPECT_EQ(listedRows(tesk(dir, {"l", "b"}).out), want);
    }

    ASSERT_EQ(tesk(dir, {"-m3", "c", "b", "x1.txt", "x[1].txt", "xa.txt"}).exitCode, 0);
    const suite::RunResult d = tesk(dir, {"d", "b", "x[1].txt"});
    EXPECT_EQ(d.exitCode, 0) << d.err;
    EXPECT_TRUE(has(d.err, "Deleted from archive: x[1].txt\n")) << d.err;
    const std::map<std::string, std::string> left = {{"x1.txt", listedChecksum("plain")},
                                                     {"xa.txt", listedChecksum("letter")}};
    EXPECT_EQ(listedRows(tesk(dir, {"l", "b"}).out), left);
}

// "\\" parts the folders of a stored name, so a file whose own name holds
// one would come back as another file (here: over src/a/b). It is named,
// and the command fails without writing an archive.
TEST(TeskWildcards, ANameWithABackslashIsNotStoredAsAnotherPath)
{
    suite::TempDir dir;
    writeTree(dir.path(), {{"src/a\\b", "one file"}, {"src/a/b", "another file"}});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-r", "c", "arc", "src"}, std::vector<std::string>{"c", "arc", "src/*"}}) {
        const suite::RunResult r = tesk(dir, args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(has(r.err, "Backslash in name, NOT added: src\\a\\b\n")) << r.err;
        EXPECT_TRUE(has(r.err, "Archive arc.tesk not updated\n")) << r.err;
        EXPECT_FALSE(suite::fileExists(dir.file("arc.tesk")));
    }
}

// A colon is a character of a name like any other, also where the name
// begins as a Windows drive would ("c:notes.txt", a folder "C:"): the file
// is found, stored under its name and restored under it inside the target.
TEST(TeskNames, AColonIsPlainTextStoredAndRestored)
{
    suite::TempDir dir;
    const Tree tree = {{"c:notes.txt", "two\n"}, {"a:b:c", "colons"}, {"z:", "just a drive"},
                       {"C:/dir/f", "under a drive folder"}};
    writeTree(dir.file("src"), tree);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> stored; // as they appear on disk
    };
    const Case cases[] = {
        {{"c", "arc", "c:notes.txt"}, {"c:notes.txt"}},
        {{"c", "arc", "z:"}, {"z:"}},
        {{"c", "arc", "?:*"}, {"a:b:c", "c:notes.txt", "z:"}}, // the folder C: without -r is left out
        {{"-r", "c", "arc", "C:"}, {"C:/dir/f"}},
        {{"-r", "c", "arc", "*"}, {"C:/dir/f", "a:b:c", "c:notes.txt", "z:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        fs::remove_all(dir.file("out"));
        std::vector<std::string> args = {"-m3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const suite::RunResult made = tesk(dir, args, -1, dir.file("src"));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_TRUE(has(made.err, "\n" + std::to_string(c.stored.size()) + " files\n")) << made.err;
        Tree want;
        std::map<std::string, std::string> rows;
        for (const std::string& name : c.stored) {
            want[name] = tree.at(name);
            std::string internal = name;
            std::replace(internal.begin(), internal.end(), '/', '\\');
            rows[internal] = listedChecksum(tree.at(name));
        }
        EXPECT_EQ(listedRows(tesk(dir, {"l", "src/arc"}).out), rows);

        // restored under the stored names, and into a folder under their
        // base names, byte for byte and nowhere else
        fs::create_directory(dir.file("out"));
        fs::rename(dir.file("src/arc.tesk"), dir.file("out/arc.tesk"));
        const suite::RunResult x = tesk(dir, {"x", "arc"}, -1, dir.file("out"));
        ASSERT_EQ(x.exitCode, 0) << x.err;
        const suite::RunResult flat = tesk(dir, {"x", "arc", "flat/"}, -1, dir.file("out"));
        ASSERT_EQ(flat.exitCode, 0) << flat.err;
        Tree restored = want;
        for (const std::string& name : c.stored)
            restored["flat/" + fs::path(name).filename().string()] = tree.at(name);
        restored["arc.tesk"] = suite::readFile(dir.file("out/arc.tesk"));
        EXPECT_EQ(readTree(dir.file("out")), restored);
    }
}

} // namespace
