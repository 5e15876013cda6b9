#include "puzzles/haldor/haldor_main.h"

int main(int argc, char** argv)
{
    return haldor::haldor_main(argc, argv);
}
