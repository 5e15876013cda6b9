#include "fastarc/driver.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return tarvik::tarvik_main(argc, argv, DEFAULT_THREAD_COUNT);
}
