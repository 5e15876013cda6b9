#include "blocktext/parvell_main.h"

int main(int argc, char** argv)
{
    return parvell::parvell_main(argc, argv);
}
