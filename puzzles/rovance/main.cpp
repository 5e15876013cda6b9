#include "puzzles/rovance/rovance_main.h"

int main(int argc, char** argv)
{
    return rovance::rovance_main(argc, argv);
}
