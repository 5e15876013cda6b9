#include "bitpredict/mirel/mirel_main.h"

int main(int argc, char** argv)
{
    return mirel::mirel_main(argc, argv);
}
