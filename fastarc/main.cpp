#include "fastarc/driver.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    const int code = tarvik::tarvik_main(argc, argv, DEFAULT_THREAD_COUNT);
    // The banner and the DEFAULT lines are part of the run's report: an
    // archive or a restore that was finished stays, but the run fails when
    // they were lost. With -o standard output carries the data, whose
    // writes fail the run on their own.
    return platform::finishStandardOutput() ? code : 1;
}
