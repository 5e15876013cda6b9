#include "lz77/pendro/pendro_main.h"

int main(int argc, char** argv)
{
    return pendro::pendro_main(argc, argv);
}
