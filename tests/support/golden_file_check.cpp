/*
 * Packs an input in one run and restores it in a second, handing the bytes over as golden.packed
 * in the test folder.
 */
#include "tests/support/golden_file_check.h"

#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace suite {
namespace {

RunResult runIn(const std::string& program, const TempDir& dir, std::vector<std::string> args)
{
    RunOptions o;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    return runProgram(program, o);
}

} // namespace

void expectGoldenFile(const std::string& program, const TempDir& dir, const std::string& packCommand,
                      const std::string& input, const std::string& sha256, const std::string& unpackCommand)
{
    SCOPED_TRACE(program + " " + packCommand + " " + input);
    const RunResult packed = runIn(program, dir, {packCommand, input, "golden.packed"});
    // A failed pack returns from here, before the digest and restore checks. A wrong digest is
    // only recorded, so the restore still runs and shows whether the round trip holds.
    ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    EXPECT_EQ(sha256Hex(readFile(dir.file("golden.packed"))), sha256);

    const RunResult restored = runIn(program, dir, {unpackCommand, "golden.packed", "golden.restored"});
    ASSERT_EQ(restored.exitCode, 0) << restored.out << restored.err;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
    EXPECT_TRUE(readFile(dir.file("golden.restored")) == readFile(dir.file(input)));
    std::remove(dir.file("golden.packed").c_str());
    std::remove(dir.file("golden.restored").c_str());
}

} // namespace suite
