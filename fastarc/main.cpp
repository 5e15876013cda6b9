#include "fastarc/driver.h"

int main(int argc, char** argv)
{
    return tarvik::tarvik_main(argc, argv, DEFAULT_THREAD_COUNT);
}
