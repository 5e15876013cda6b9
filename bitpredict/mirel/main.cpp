#include "bitpredict/mirel/mirel_main.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    const int code = mirel::mirel_main(argc, argv);
    // The final line is the run's report: losing it is a failure.
    return platform::finishStandardOutput() ? code : 1;
}
