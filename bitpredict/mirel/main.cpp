#include "bitpredict/mirel/mirel_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return mirel::mirel_main(argc, argv);
}
