#include "blocktext/parvell_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return parvell::parvell_main(argc, argv);
}
