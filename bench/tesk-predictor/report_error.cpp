// The error function that a program linking the library defines: print the
// message as tesk does and throw it.
#include <cstdio>

#include "format/streams.h"

namespace libtesk {

void reportError(const char* message)
{
    std::fprintf(stderr, "tesk error: %s\n", message ? message : "");
    throw Error(message);
}

} // namespace libtesk
