// Restoring called as a function, with a failure that throws instead of
// ending the process, as a fuzz harness runs it.

#include "fastarc/driver.h"
#include "fastarc/file_io.h"
#include "fastarc/messages.h"
#include "fastarc/settings.h"
#include "tests/fastarc/tarvik_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>

using tarvik_test::ArchiveBuilder;
using tarvik_test::makeFile;
using tarvik_test::readTree;
using suite::readFile;
using suite::writeFile;

namespace {

struct Failed {};
[[noreturn]] void throwFailure(const char*) { throw Failed{}; }

int openDescriptors()
{
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd)
        count += fcntl(fd, F_GETFD) != -1;
    return count;
}

} // namespace

// What the failed run was writing is gone and its folders are closed
// before the next call.
TEST(TarvikRestoreCall, AFailureLeavesNothingBehind)
{
    suite::TempDir dir;
    ArchiveBuilder good(65536);
    good.dir("d").file("a").chunk(0, "new bytes").end().file("b").chunk(0, "b").end().leave();
    std::string damaged = good.str();
    damaged[damaged.size() - 18] ^= 0x5A;  // the last byte of the chunk of "b"
    writeFile(dir.file("good.tq"), good.str());
    writeFile(dir.file("damaged.tq"), damaged);
    makeFile(dir.file("out/d/a"), "old a");
    makeFile(dir.file("out/d/b"), "old b");

    tarvik::settings = tarvik::Settings{};
    tarvik::settings.decompress = true;
    tarvik::settings.overwrite = true;
    tarvik::settings.thread_count = 1;
    tarvik::set_fatal_handler(throwFailure);
    const int before = openDescriptors();
    EXPECT_THROW(tarvik::run_decompression(dir.file("damaged.tq"), dir.file("out")), Failed);
    tarvik::aclose_read();
    EXPECT_EQ(openDescriptors(), before);
    // "a" was complete and replaced; "b" failed and stands as it was.
    EXPECT_EQ(readTree(dir.file("out")), (std::map<std::string, std::string>{
                                             {"d", "<dir>"}, {"d/a", "new bytes"}, {"d/b", "old b"}}));
    EXPECT_EQ(tarvik::run_decompression(dir.file("good.tq"), dir.file("out")), 0);
    tarvik::aclose_read();
    EXPECT_EQ(readFile(dir.file("out/d/b")), "b");
    tarvik::set_fatal_handler(nullptr);
}
