#include "search/driver/vornax_main.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    const int code = vornax::vornax_main(argc, argv);
    // The timing lines are the benchmark's result: losing them is a failure.
    return platform::finishStandardOutput() ? code : 1;
}
