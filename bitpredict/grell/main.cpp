#include "bitpredict/grell/grell_main.h"

int main(int argc, char** argv)
{
    return grell::grell_main(argc, argv);
}
