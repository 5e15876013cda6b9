#include "lz77/torvy/torvy_main.h"

int main(int argc, char** argv)
{
    return torvy::torvy_main(argc, argv);
}
