#include "lz77/torvy/torvy_main.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    const int code = torvy::torvy_main(argc, argv);
    // The report line is the benchmark's result: losing it is a failure.
    return platform::finishStandardOutput() ? code : 1;
}
