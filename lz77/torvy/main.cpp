#include "lz77/torvy/torvy_main.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    return torvy::torvy_main(argc, argv);
}
