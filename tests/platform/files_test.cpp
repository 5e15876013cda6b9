// The platform's answers about files: wildcards, same-file identity,
// links followed as the original platform's open follows them, and an
// output that replaces its target only when it is complete.
#include "platform/created_file.h"
#include "platform/directory_listing.h"
#include "platform/replacing_output.h"
#include "platform/same_file.h"
#include "platform/signal_cleanup.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using suite::readFile;
using suite::writeFile;

// Adds 1 for each name other than "." and "..", so a temporary file left beside a target shows up
// as one entry too many. A folder that cannot be opened gives 0, which fails the callers' checks
// for 1 or 2.
int entriesIn(const std::string& dir)
{
    int count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            count += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
    }
    return count;
}

TEST(Wildcard, StarAndQuestionMarkOnlyEverythingElseIsLiteral)
{
    struct Case { const char* pattern; const char* name; bool matches; };
    // A match must reach the end of the name: "*a*b" finds its b in "ab_a" but "_a" is left over,
    // so it fails. "?*?" needs at least two characters. A backslash is an ordinary character and
    // does not disarm the star after it, so the pattern a\* matches a\bc.
    const Case cases[] = {
        {"*", "", true}, {"*", ".hidden", true}, {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.gz", false}, {"a?c", "abc", true}, {"a?c", "ac", false},
        {"x[1].txt", "x[1].txt", true}, {"x[1].txt", "x1.txt", false},
        {"x[!1]", "x2", false}, {"a\\*", "a\\bc", true}, {"a\\b", "a\\b", true},
        {"a\\b", "ab", false}, {"*a*b*", "xxaybz", true}, {"*a*b", "ab_a", false},
        {"**", "anything", true}, {"?*?", "a", false}, {"", "", true}, {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::matchesWildcard(c.pattern, c.name), c.matches)
            << c.pattern << " vs " << c.name;
}

TEST(SameFile, OneFileUnderEveryName)
{
    suite::TempDir dir;
    const std::string a = dir.path() + "/a";
    writeFile(a, "x");
    writeFile(dir.path() + "/b", "x");
    mkdir((dir.path() + "/sub").c_str(), 0755);
    // The hard link shares the inode of "a", while "b" holds the same single byte in an inode of
    // its own. Identity must therefore come from the file itself and not from its content.
    ASSERT_EQ(link(a.c_str(), (dir.path() + "/hard").c_str()), 0);
    ASSERT_EQ(symlink("a", (dir.path() + "/soft").c_str()), 0);
    for (const char* other : {"/a", "/./a", "/sub/../a", "/hard", "/soft"})
        EXPECT_TRUE(platform::isSameFile(a.c_str(), (dir.path() + other).c_str())) << other;
    EXPECT_FALSE(platform::isSameFile(a.c_str(), (dir.path() + "/b").c_str()));
    // A name that leads nowhere is simply not the same file.
    EXPECT_FALSE(platform::isSameFile(a.c_str(), (dir.path() + "/missing").c_str()));
    const int fd = open(a.c_str(), O_RDONLY);
    EXPECT_TRUE(platform::isSameFile(fd, (dir.path() + "/hard").c_str()));
    close(fd);
}

TEST(Links, FollowedAsTheOpenFollowsThem)
{
    suite::TempDir dir;
    const std::string d = dir.path();
    writeFile(d + "/real.txt", "12345");
    mkdir((d + "/folder").c_str(), 0755);
    ASSERT_EQ(symlink("real.txt", (d + "/file_link").c_str()), 0);
    ASSERT_EQ(symlink("folder", (d + "/folder_link").c_str()), 0);
    // This link resolves to the folder that holds it. It must be reported as a directory link
    // without the listing descending into it.
    ASSERT_EQ(symlink(".", (d + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (d + "/dangling").c_str()), 0);

    std::vector<platform::DirectoryEntry> entries;
    ASSERT_TRUE(platform::listDirectory(d, "*", entries));
    struct Expect { const char* name; platform::EntryType type; platform::LinkTarget target; };
    using platform::EntryType;
    using platform::LinkTarget;
    // The entries are compared by position, so the listing has to come back sorted by name, and
    // without "." and "..".
    const Expect expected[] = {
        {"dangling", EntryType::SymbolicLink, LinkTarget::Missing},
        {"file_link", EntryType::SymbolicLink, LinkTarget::File},
        {"folder", EntryType::Directory, LinkTarget::None},
        {"folder_link", EntryType::SymbolicLink, LinkTarget::Directory},
        {"loop", EntryType::SymbolicLink, LinkTarget::Directory},
        {"real.txt", EntryType::RegularFile, LinkTarget::None},
    };
    // Fatal on a mismatch, because the loop indexes expected[i] and the lines after it read
    // entries[0] and entries[1].
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].type, expected[i].type) << entries[i].name;
        EXPECT_EQ(entries[i].target, expected[i].target) << entries[i].name;
    }
    // The content "12345" gives 5; the link's own size would be 8, the length of the text
    // "real.txt".
    EXPECT_EQ(entries[1].size, 5);  // the target's size, not the link's
    EXPECT_EQ(entries[0].targetError, ENOENT);

    platform::DirectoryEntry one;
    ASSERT_TRUE(platform::queryEntry(d + "/file_link", one));
    EXPECT_EQ(one.name, "file_link");
    EXPECT_EQ(one.target, LinkTarget::File);
    // The same query relative to an open folder: the bare name "loop" is looked up there and not
    // in the working directory.
    const int folder = open(d.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_TRUE(platform::queryEntryAt(folder, "loop", one));
    EXPECT_EQ(one.target, LinkTarget::Directory);
    EXPECT_FALSE(platform::queryEntryAt(folder, "missing", one));
    close(folder);
}

// A folder that may be read but not searched names its entries but cannot
// describe them: the listing fails (EACCES) rather than come back empty.
// Root searches any folder, so the listing runs as nobody in a child.
TEST(Links, AFolderThatCannotBeSearchedIsNotListedAsEmpty)
{
    suite::TempDir dir;
    const std::string d = dir.path() + "/unsearchable";
    mkdir(d.c_str(), 0755);
    writeFile(d + "/inside.txt", "there");
    // Read permission alone lets readdir return the names, but looking up inside.txt through this
    // folder then fails with EACCES.
    chmod(d.c_str(), 0444);
    if (geteuid() == 0) {
        // Both folders go to the user the child becomes, so that the owner bits of the outer
        // folder's mode apply when the child walks through it to reach d.
        ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
    }
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid to another group
        // would be refused. Exit code 2 keeps a failed switch apart from a wrong listing, which is
        // 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::vector<platform::DirectoryEntry> entries;
        const bool listed = platform::listDirectory(d, "*", entries);
        // errno must still hold the listing's own error when it returns. _exit leaves without
        // running destructors or flushing stdio buffers copied from the parent, so the child does
        // not touch what the parent still uses.
        _exit(!listed && errno == EACCES && entries.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Deleting inside.txt needs write and search permission on its folder.
    chmod(d.c_str(), 0755);
}

TEST(ReplacingOutput, ReplacesOnlyWhenCommitted)
{
    suite::TempDir dir;
    const std::string target = dir.path() + "/out";
    writeFile(target, "old");
    // A mode unlike the 0600 that mkstemp gives, so the check at the end can tell kept rights from
    // those of a fresh temporary file.
    chmod(target.c_str(), 0640);
    {
        platform::ReplacingOutput out;
        ASSERT_TRUE(out.open(target));
        std::fputs("half", out.stream());
        // Pushes the text out of the stdio buffer. Without this the target would still read "old"
        // even if the stream wrote straight into it.
        std::fflush(out.stream());
        EXPECT_EQ(readFile(target), "old");  // written beside it
        // The target and the unfinished output next to it.
        EXPECT_EQ(entriesIn(dir.path()), 2);
    }  // dropped without commit
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entriesIn(dir.path()), 1);

    platform::ReplacingOutput out;
    ASSERT_TRUE(out.open(target));
    std::fputs("new", out.stream());
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entriesIn(dir.path()), 1);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's rights stay
}

// Opened by path, a link is followed: commit replaces the file it points to and leaves the link
// standing. lstat is used because stat would look through the link and could not show that it
// survived.
TEST(ReplacingOutput, KeepsALinkAndWritesDevicesInPlace)
{
    suite::TempDir dir;
    writeFile(dir.path() + "/real", "old");
    ASSERT_EQ(symlink("real", (dir.path() + "/link").c_str()), 0);
    platform::ReplacingOutput out;
    ASSERT_TRUE(out.open(dir.path() + "/link"));
    std::fputs("new", out.stream());
    ASSERT_TRUE(out.commit());
    struct stat st {};
    ASSERT_EQ(lstat((dir.path() + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(dir.path() + "/real"), "new");

    // A write error on a device is reported and the device stays.
    platform::ReplacingOutput full;
    ASSERT_TRUE(full.open("/dev/full"));
    // Renaming a finished file over a device would put a regular file where the device node was,
    // so devices are written directly.
    EXPECT_TRUE(full.writesInPlace());
    std::fputs("x", full.stream());
    // /dev/full refuses written data with ENOSPC. The single byte waits in the stdio buffer, so
    // the error first appears when commit pushes it out, and commit has to pass it on through
    // errno.
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(errno, ENOSPC);
    // Giving up on an output written in place must not delete its name, which the stat below
    // confirms.
    full.abandon();
    EXPECT_EQ(stat("/dev/full", &st), 0);

    platform::ReplacingOutput folder;
    // A folder is refused at open, before there is a stream to write to.
    EXPECT_FALSE(folder.open(dir.path()));
    EXPECT_EQ(errno, EISDIR);
}

// Unlike open by path, openAt does not follow a link in the last name. Commit puts a regular file
// in the link's place, and the file the link pointed to keeps its content.
TEST(ReplacingOutput, InsideAFolderALinkIsItselfReplaced)
{
    suite::TempDir dir;
    writeFile(dir.path() + "/real", "old");
    mkdir((dir.path() + "/in").c_str(), 0777);
    ASSERT_EQ(symlink("../real", (dir.path() + "/in/link").c_str()), 0);
    const int folder = open((dir.path() + "/in").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    {
        platform::ReplacingOutput out;
        ASSERT_TRUE(out.openAt(folder, "link", dir.path() + "/in/link"));
        std::fputs("half", out.stream());
    }  // dropped without commit: the link and its target as they were
    // Only the link is left in the folder; the temporary file went with the dropped object.
    EXPECT_EQ(entriesIn(dir.path() + "/in"), 1);
    struct stat st {};
    ASSERT_EQ(lstat((dir.path() + "/in/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    platform::ReplacingOutput out;
    ASSERT_TRUE(out.openAt(folder, "link", dir.path() + "/in/link"));
    std::fputs("new", out.stream());
    ASSERT_TRUE(out.commit());
    ASSERT_EQ(lstat((dir.path() + "/in/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(dir.path() + "/in/link"), "new");
    EXPECT_EQ(readFile(dir.path() + "/real"), "old");
    EXPECT_EQ(entriesIn(dir.path() + "/in"), 1);
    close(folder);
}

TEST(ReplacingOutput, TemporaryFileGoesWhenASignalEndsTheProcess)
{
    suite::TempDir dir;
    const std::string target = dir.path() + "/out";
    writeFile(target, "old");
    // The parent must see death by the very signal that was raised, so the cleanup may remove the
    // temporary file but not turn the signal into a normal exit. Exit code 3 would mean the child
    // outlived the signal, 2 that the output never opened. The target stays "old", so each round
    // starts from the same state.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::ReplacingOutput out;
            if (!out.open(target))
                _exit(2);
            std::fputs("partial", out.stream());
            std::fflush(out.stream());
            raise(sig);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_EQ(entriesIn(dir.path()), 1) << "signal " << sig;
        EXPECT_EQ(readFile(target), "old");
    }
}

TEST(SignalsHeld, DeliveredOnlyWhenTheStepEnds)
{
    // The signal is meant to end the process that raises it, so the step runs in a child and the
    // parent reads the outcome from its wait status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            // While this object lives SIGTERM stays pending; its destructor at the closing brace
            // lets it through. Code 3 would mean the signal was lost.
            platform::SignalsHeld hold;
            raise(SIGTERM);
            // still here: the signal waits
            if (write(STDOUT_FILENO, "", 0) < 0)
                _exit(4);
        }
        _exit(3);  // not reached: the held signal ends the process here
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(FileSizeSignal, ALimitIsAFailedWrite)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, write returns an error that the caller can report.
        platform::ignoreFileSizeSignal();
        char name[] = "/tmp/fsizeXXXXXX";
        const int fd = mkstemp(name);
        // The open descriptor keeps the file usable, and the file disappears when the child ends,
        // however it ends.
        unlink(name);
        // Set in the child because the limit holds for the whole process. Of the first 4096 bytes
        // 1024 fit; the second write starts at the limit and stores nothing.
        struct rlimit limit {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        char block[4096] = {};
        const ssize_t n = write(fd, block, sizeof block);  // short write, then EFBIG
        const ssize_t again = write(fd, block, sizeof block);
        _exit(n == 1024 && again < 0 && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

namespace {

TEST(CreatedFile, RemovesOnlyTheFileItMade)
{
    suite::TempDir dir;
    const std::string path = dir.file("new");
    platform::CreatedFile made;
    writeFile(dir.file("old"), "old");
    // The refused create leaves the object free for the next one: the same object goes on to make
    // "new".
    EXPECT_LT(made.create(AT_FDCWD, dir.file("old"), dir.file("old")), 0);  // never over what stands
    EXPECT_EQ(errno, EEXIST);

    int fd = made.create(AT_FDCWD, path, path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The name changed hands: what stands there now is not this run's.
    ASSERT_EQ(std::rename(path.c_str(), dir.file("moved").c_str()), 0);
    writeFile(path, "someone else's");
    // The name alone is not enough to delete by: remove must notice that another file now stands
    // at the path. Nor does it chase its own file to "moved".
    made.remove();
    EXPECT_EQ(readFile(path), "someone else's");
    EXPECT_TRUE(suite::fileExists(dir.file("moved")));

    // Inside an open folder that is closed before the removal.
    const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    // The name is relative to the folder, while the last argument gives the full path. Since the
    // caller closes its descriptor before the removal, remove cannot depend on that number still
    // being open.
    fd = made.create(folder, "inside", dir.file("inside"));
    close(folder);
    ASSERT_GE(fd, 0);
    close(fd);
    made.remove();
    EXPECT_FALSE(suite::fileExists(dir.file("inside")));

    // Kept: stays.
    std::string pattern = dir.file("tmp.XXXXXX");
    // The pattern is updated to the name really created, which is why it can be checked for
    // existence below.
    fd = made.createFromPattern(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    // Gives up the claim on the file, so the remove that follows does nothing.
    made.keep();
    made.remove();
    EXPECT_TRUE(suite::fileExists(pattern));
}

} // namespace
