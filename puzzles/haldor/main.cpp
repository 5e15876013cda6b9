#include "puzzles/haldor/haldor_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return haldor::haldor_main(argc, argv);
}
