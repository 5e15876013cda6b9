/*
 * Defines the shared settings object and the error path: raiseError sets the error flag before it
 * throws.
 */
#include "archiver/errors.h"

#include "archiver/settings.h"

#include <cstdio>

namespace tesk {

ProgramSettings settings;

void raiseError(const char* msg)
{
    settings.errorFlag = true;
    if (msg != nullptr)
        std::fprintf(stderr, "tesk error: %s\n", msg);
    throw msg;
}

void printSystemError(const char* name)
{
    std::perror(name);
}

} // namespace tesk
