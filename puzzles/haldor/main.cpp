#include "puzzles/haldor/haldor_main.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    const int code = haldor::haldor_main(argc, argv);
    // The report is the run's result: losing it is a failure.
    return platform::finishStandardOutput() ? code : 1;
}
