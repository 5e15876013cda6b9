// Models whose tables are more than the process can have end with "Out of
// memory" before any table is made, instead of growing until the kernel
// kills tesk.
#include "tesk_e2e_support.h"
#include "tests/bitpredict/common/capped_run.h"

#include "platform/obtainable_memory.h"

#include <sstream>

namespace {

using tesk_test::tesk;

// A configuration of `count` indirect models of 2^size buckets each
// (64 x 2^size bytes of table apiece), and hcomp and pcomp memories of
// 2^hbits words and 2^mbits bytes.
std::string indirectModels(int count, int size, int hbits = 0, int mbits = 0)
{
    std::ostringstream cfg;
    cfg << "comp " << hbits << " " << mbits << " 0 0 " << count << "\n";
    for (int i = 0; i < count; ++i)
        cfg << "  " << i << " icm " << size << "\n";
    cfg << "hcomp\n  halt\npost\n  0\nend\n";
    return cfg.str();
}

// An archive of s.txt whose header asks for `count` models of 2^size
// buckets: made with small ones, then the sizes changed in place. Its data
// no longer fit the model, but nothing of them is decoded before the
// tables are made.
std::string archiveAsking(const suite::TempDir& dir, int count, int size)
{
    suite::writeFile(dir.file("small.cfg"), indirectModels(count, 4));
    const suite::RunResult made = tesk(dir, {"-msmall", "c", "small", "s.txt"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    std::string archive = suite::readFile(dir.file("small.tesk"));
    std::string records, asked;
    for (int i = 0; i < count; ++i) {
        records += std::string{3, 4};
        asked += std::string{3, static_cast<char>(size)};
    }
    const size_t at = archive.find(records);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        archive.replace(at, records.size(), asked);
    return archive;
}

void expectOutOfMemory(const suite::RunResult& r, const std::string& what)
{
    EXPECT_EQ(r.exitCode, 1) << what;
    EXPECT_NE(r.err.find("tesk error: Out of memory\n"), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.signal, 0) << what;
}

// Nine models of 4 GiB each: 36 GiB, more than most machines have.
TEST(TeskMemoryLimit, TablesBeyondTheMachineEndCompressionAndExtraction)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("s.txt"), "hello hello hello\n");
    suite::writeFile(dir.file("huge.cfg"), indirectModels(9, 26));
    suite::writeFile(dir.file("hostile.tesk"), archiveAsking(dir, 9, 26));
    EXPECT_LT(suite::readFile(dir.file("hostile.tesk")).size(), 120u);

    // The listing needs no tables: it shows what the block asks for.
    const suite::RunResult listed = tesk(dir, {"l", "hostile"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("\n 38655          18          98 "), std::string::npos) << listed.out;
    if (platform::obtainableMemoryBytes() > 9 * (uint64_t(64) << 26))
        GTEST_SKIP() << "this machine can have the 36 GiB";

    const suite::RunResult compressed = tesk(dir, {"-mhuge", "c", "huge", "s.txt"});
    expectOutOfMemory(compressed, "c");
    EXPECT_NE(compressed.err.find("failed: Job 0: 18 ERR\n"), std::string::npos) << compressed.err;
    EXPECT_FALSE(suite::fileExists(dir.file("huge.tesk")));

    const suite::RunResult extracted = tesk(dir, {"x", "hostile", "out/"});
    expectOutOfMemory(extracted, "x");
    EXPECT_NE(extracted.err.find("Incomplete, NOT extracted: out\\s.txt\n"), std::string::npos) << extracted.err;
    EXPECT_FALSE(suite::fileExists(dir.file("out/s.txt")));
}

// Under an address-space cap of 1 GiB: six models of 256 MiB, each of which
// would fit alone, and hcomp memories of 512 MiB each for r.
TEST(TeskMemoryLimit, TablesBeyondAnAddressSpaceCapAreRefused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space cap";
#else
    suite::TempDir dir;
    suite::writeFile(dir.file("s.txt"), "hello hello hello\n");
    suite::writeFile(dir.file("mid.cfg"), indirectModels(6, 22));
    suite::writeFile(dir.file("fits.cfg"), indirectModels(2, 22));
    suite::writeFile(dir.file("memories.cfg"), indirectModels(1, 4, 27, 29));
    suite::writeFile(dir.file("mid.tesk"), archiveAsking(dir, 6, 22));
    auto capped = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "-t1");
        return runWithAddressCap("tesk", dir, std::move(args), 1 << 20);
    };

    expectOutOfMemory(capped({"-mmid", "c", "made", "s.txt"}), "c");
    EXPECT_FALSE(suite::fileExists(dir.file("made.tesk")));
    expectOutOfMemory(capped({"x", "mid", "out/"}), "x");
    EXPECT_FALSE(suite::fileExists(dir.file("out/s.txt")));
    const suite::RunResult run = capped({"-mmemories", "-h", "r", "s.txt", "r.out"});
    expectOutOfMemory(run, "r");
    EXPECT_NE(run.err.find("Run error: Out of memory\n"), std::string::npos) << run.err;

    // What fits under the cap is made as before.
    const suite::RunResult fits = capped({"-mfits", "c", "fits", "s.txt"});
    EXPECT_EQ(fits.exitCode, 0) << fits.err;
    const suite::RunResult back = capped({"x", "fits", "back/"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(suite::readFile(dir.file("back/s.txt")), "hello hello hello\n");
#endif
}

} // namespace
