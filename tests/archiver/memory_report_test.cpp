/*
 * Compiles a five-component model from text, reads the resulting header into a machine, builds a
 * predictor from it and compares the whole memory report on standard error before a byte has been
 * coded.
 */
#include "archiver/config_compiler.h"
#include "archiver/front_streams.h"

#include "format/predictor.h"
#include "format/teskl_machine.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryReport, AFreshBlockHasUsedNothing)
{
    const int32_t args[9] = {};
    tesk::ConfigCompiler compiler(
        "comp 0 0 0 0 5 0 cm 8 4 1 mix2 4 0 0 16 255 2 mix 4 0 2 16 255 3 sse 4 0 32 255 4 icm 3 "
        "hcomp halt post 0 end",
        args, false);
    std::string header, pcomp, command;
    compiler.compileConfig(header, pcomp, command);
    libtesk::TesklMachine machine;
    tesk::StringReader in(header.data(), static_cast<int>(header.size()));
    machine.readHeader(in);
    libtesk::Predictor predictor(machine);
    predictor.initForBlock();
    testing::internal::CaptureStderr();
    predictor.printMemoryUtilization(3);
    // Totals follow from the size arguments: 2^8 = 256 for cm, 2^4 = 16 for mix2, 16 * 2 = 32 for
    // mix, 16 * 32 = 512 for sse.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nMemory utilization for job [3]:\n"
              " 0 cm 8 4: 0/256 (0.00%)\n"
              " 1 mix2 4 0 0 16 255: 0/16 (0.00%)\n"
              " 2 mix 4 0 2 16 255: 0/32 (0.00%)\n"
              " 3 sse 4 0 32 255: 0/512 (0.00%)\n"
              " 4 icm 3: 0/512 (0.00%)\n"
              "\n");
}

} // namespace
