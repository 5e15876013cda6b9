/*
 * Adjusts signal handling before pendro_main runs, and returns its exit code.
 */
#include "lz77/pendro/pendro_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return pendro::pendro_main(argc, argv);
}
