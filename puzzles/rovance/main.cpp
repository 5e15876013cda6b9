#include "puzzles/rovance/rovance_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return rovance::rovance_main(argc, argv);
}
