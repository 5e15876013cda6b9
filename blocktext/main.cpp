#include "blocktext/parvell_main.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    const int code = parvell::parvell_main(argc, argv);
    // The report lines are the run's result: losing them is a failure, also
    // after a decompression, which ends with -1 when all went well.
    return platform::finishStandardOutput() ? code : 1;
}
