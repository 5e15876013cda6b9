#include "search/driver/vornax_main.h"

int main(int argc, char** argv)
{
    return vornax::vornax_main(argc, argv);
}
