// Round trips of a few megabytes per model, and the same archive bytes on
// one thread as on eight. Release build only (label slow).
#include "tesk_e2e_support.h"

#include <filesystem>

namespace {

using tesk_test::readTree;
using tesk_test::tesk;
using tesk_test::Tree;

namespace fs = std::filesystem;

// A failed ASSERT ends the whole test, so the models after it are not tried.
TEST(TeskLarge, MegabytesRoundTripUnderEveryModel)
{
    Tree tree;
    tree["text"] = suite::pseudoText(3000000, 21);
    tree["random"] = suite::pseudoRandomBytes(1500000, 22);
    tree["small/a"] = suite::pseudoText(10000, 23);
    for (const char* model : {"-m1", "-m2", "-m3", "-m4"}) {
        SCOPED_TRACE(model);
        suite::TempDir dir;
        tesk_test::writeTree(dir.file("src"), tree);
        // With -b1 a piece is 1000000 bytes, so the 3000000 bytes of text alone give the threads
        // several to share.
        const suite::RunResult c = tesk(dir, {model, "-b1", "-t8", "-r", "c", "arc", "src"});
        ASSERT_EQ(c.exitCode, 0) << c.err;
        // x reports a file that is already there and equal as identical, so with src left in place
        // the comparison below could pass with nothing restored.
        fs::remove_all(dir.file("src"));
        const suite::RunResult x = tesk(dir, {"-t8", "x", "arc"});
        ASSERT_EQ(x.exitCode, 0) << x.err;
        EXPECT_EQ(readTree(dir.file("src")), tree);
    }
}

TEST(TeskLarge, ThreadsDoNotChangeTheArchive)
{
    for (const char* model : {"-m1", "-m3"}) {
        SCOPED_TRACE(model);
        suite::TempDir dir;
        suite::writeFile(dir.file("f"), suite::pseudoText(2500000, 31));
        ASSERT_EQ(tesk(dir, {model, "-b0.5", "-t1", "c", "one", "f"}).exitCode, 0);
        // At -b0.5 the 2500000 bytes make five pieces of 500000, which eight threads may finish in
        // any order; the archive must not show it.
        ASSERT_EQ(tesk(dir, {model, "-b0.5", "-t8", "c", "eight", "f"}).exitCode, 0);
        EXPECT_EQ(suite::readFile(dir.file("one.tesk")), suite::readFile(dir.file("eight.tesk")));
    }
}

} // namespace
