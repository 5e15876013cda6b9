// The exact QV and BB files Parvell writes, pinned by their digests: a
// speed change to the sort or the writers that moves one byte fails here.

#include "tests/support/golden_inputs.h"
#include "tests/support/run_program.h"
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

TEST(ParvellGolden, QvAndBbFilesKeepTheirBytes)
{
    // The digests belong to these exact generator arguments. Changing a size or the second number
    // changes the input, and both digests of that row must then be taken anew.
    const struct {
        const char* name;
        std::string text;
        const char* qvSha256;
        const char* bbSha256;
    } cases[] = {
        {"prose.txt", suite::goldenText(200000, 51), "2fbdbe9f06a42c7b0d3b88f76ce6b8da1d66ccb7e1d32caa6df8f3e06e128247", "5270f4655c9a3bb929b6dd1d5386f24b4a30fed7e2a66406b82a1bf386d6cca0"},
        {"short.txt", suite::goldenText(3001, 52), "95e38b89c170a13564c014c87bcc690e7b794234ac99110d5b36984eeb1ff8dd", "fe4ac06c3150dc99341d3ea0145e855b4cfa2195a0f57a8832d0e0ba2275c101"},
        {"table.bin", suite::goldenBinary(100000, 53), "261a9062309b269ae48fc99e52f9377ca8d2b12ddeaecfd6e9321998bdd57dd2", "7bc8cd799d3d074f51dd6e77e0390e7c56c0c8d1bb1c0037b3aa0b6303c8e87f"},
    };
    for (const auto& c : cases) {
        // The BB file has the same name whatever the input is called, so a shared directory could
        // offer the previous case's file for hashing if this run wrote none.
        suite::TempDir dir;
        suite::writeFile(dir.file(c.name), c.text);
        suite::RunOptions o;
        o.args = {c.name};
        o.workDir = dir.path();
        o.stdinFromDevNull = true;
        const suite::RunResult r = suite::runProgram("Parvell", o);
        // A failed assertion leaves the whole test, so the cases after it are not tried.
        ASSERT_EQ(r.exitCode, 0) << c.name << r.out;
        // The ending is added to the full name: prose.txt gives prose.txt.QV.
        EXPECT_EQ(suite::sha256Hex(suite::readFile(dir.file(std::string(c.name) + ".QV"))), c.qvSha256) << c.name << " QV";
        EXPECT_EQ(suite::sha256Hex(suite::readFile(dir.file("BB007.txt"))), c.bbSha256) << c.name << " BB";
    }
}
