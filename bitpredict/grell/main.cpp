/*
 * Ignores the file-size signal before any file is opened, then runs grell.
 */
#include "bitpredict/grell/grell_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return grell::grell_main(argc, argv);
}
