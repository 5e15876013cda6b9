/*
 * Reserves the descriptors before anything else and lets lost output override the search's exit
 * code.
 */
#include "puzzles/rovance/rovance_main.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    return rovance::exit_code_after_output(rovance::rovance_main(argc, argv));
}
