// The exact archives tesk writes with each built-in model, on one thread and
// on eight, pinned by their digests: a speed change to the predictor, the
// coder, the JIT or the job planning that moves one byte fails here. Names
// are fixed and relative, and the archive records nothing of the time.

#include "tests/archiver/tesk_e2e_support.h"
#include "tests/support/golden_inputs.h"
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>

using tesk_test::tesk;

TEST(TeskGolden, ArchivesOfEveryModelKeepTheirBytes)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("text.txt"), suite::goldenText(250000, 71));
    suite::writeFile(dir.file("table.bin"), suite::goldenBinary(150000, 72));
    suite::writeFile(dir.file("empty"), "");
    // -b0.1: pieces of 100000 bytes, so each file spans several blocks.
    const struct {
        std::vector<std::string> options;
        const char* sha256;
    } cases[] = {
        {{"-m1", "-b0.1", "-t1"}, "c2cbed628f7349b3f5bc76b859530eefc9e38164da6d5d229c24e5120993b202"},
        {{"-m1", "-b0.1", "-t8"}, "c2cbed628f7349b3f5bc76b859530eefc9e38164da6d5d229c24e5120993b202"},
        {{"-m2", "-b0.1", "-t1"}, "269d71ee7834bf7fa0fd0e2455d6c706350364f15c4f0709fab239ed5d21c714"},
        {{"-m2", "-b0.1", "-t8"}, "269d71ee7834bf7fa0fd0e2455d6c706350364f15c4f0709fab239ed5d21c714"},
        {{"-m3", "-b0.1", "-t1"}, "8fe4bc4156f4cd63117fbb474b66bfe761b89b1b76e7149d4a4914f90a7ac809"},
        {{"-m3", "-b0.1", "-t8"}, "8fe4bc4156f4cd63117fbb474b66bfe761b89b1b76e7149d4a4914f90a7ac809"},
        {{"-m4", "-b0.1", "-t1"}, "269a4f3936cabd28038ad046f6ef31563d8161d80c6db79cca2eca411f011e5f"},
        {{"-m4", "-b0.1", "-t8"}, "269a4f3936cabd28038ad046f6ef31563d8161d80c6db79cca2eca411f011e5f"},
        {{"-m2", "-bs", "-t8"}, "1064aa7756f9780c96808eaa749f4c66ad65fa614efb376fd626f3c674538379"},
        {{"-m1", "-n", "-b0.1", "-t8"}, "ebb1916b82c86a925ed5baa74539b7c68dadab87e515c467d58c4ab867019d04"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& o : c.options)
            label += o + " ";
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"c", "arc", "text.txt", "table.bin", "empty"});
        const suite::RunResult r = tesk(dir, args);
        ASSERT_EQ(r.exitCode, 0) << label << r.err;
        EXPECT_EQ(suite::sha256Hex(suite::readFile(dir.file("arc.tesk"))), c.sha256) << label;
        std::remove(dir.file("arc.tesk").c_str());
    }
}
