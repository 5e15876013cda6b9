#include "search/driver/vornax_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return vornax::vornax_main(argc, argv);
}
