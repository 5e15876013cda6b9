#pragma once
// Damage at the end of a mirel1 file: cuts of 1 to 8 bytes and a header
// size one more or one less than the truth. The coded stream has no
// checksum; what a decoder can see is whether the coder's reads end where
// a whole stream ends them (three bytes past its flush byte, the window
// holding that flush byte). So each such file must be refused with
// "Corrupted file", unless what is left is byte for byte the file mirel1
// writes for the bytes it restores: then it is a whole file of other data
// and no decoder could tell it apart.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace mirel_test {

struct EndDamage {
    std::string name;
    std::string file;
};

inline std::vector<EndDamage> endDamages(const std::string& coded)
{
    std::vector<EndDamage> out;
    for (size_t cut = 1; cut <= 8 && coded.size() >= 8 + cut; ++cut)
        out.push_back({"cut by " + std::to_string(cut), coded.substr(0, coded.size() - cut)});
    for (int delta : {1, -1}) {
        uint32_t size = 0;
        for (int i = 4; i < 8; ++i) size = (size << 8) | uint8_t(coded[i]);
        if (size == 0 && delta < 0) continue;
        size += uint32_t(delta);
        std::string file = coded;
        for (int i = 0; i < 4; ++i) file[4 + i] = char(uint8_t(size >> (24 - 8 * i)));
        out.push_back({delta > 0 ? "size + 1" : "size - 1", file});
    }
    return out;
}

// Counts of what happened to the damaged files of a test.
struct EndDamageTally {
    int refused = 0;
    int wholeFilesOfOtherData = 0;
};

inline void expectRefusedOrAnotherWholeFile(const suite::TempDir& dir, const EndDamage& damage, EndDamageTally& tally)
{
    suite::writeFile(dir.file("damaged"), damage.file);
    suite::RunOptions o;
    o.workDir = dir.path();
    o.stdinFromDevNull = true;
    o.args = {"d", "damaged", "restored"};
    const suite::RunResult d = suite::runProgram("mirel1", o);
    if (d.exitCode != 0) {
        ++tally.refused;
        EXPECT_EQ(d.exitCode, 1) << damage.name;
        EXPECT_EQ(d.out, "Corrupted file\n") << damage.name;
        EXPECT_FALSE(suite::fileExists(dir.file("restored"))) << damage.name;
        return;
    }
    ++tally.wholeFilesOfOtherData;
    o.args = {std::string(1, damage.file[3]), "restored", "again"};
    ASSERT_EQ(suite::runProgram("mirel1", o).exitCode, 0) << damage.name;
    EXPECT_TRUE(suite::readFile(dir.file("again")) == damage.file)
        << damage.name << ": accepted, yet it is not what mirel1 writes for the bytes it restored";
    std::remove(dir.file("restored").c_str());
}

} // namespace mirel_test
