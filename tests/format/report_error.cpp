// The library leaves every failed operation through reportError, which the
// program defines; the tests define it the way tesk does, minus the flag.
#include <cstdio>

#include "format/streams.h"

namespace libtesk {

void reportError(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "tesk error: %s\n", message);
    throw Error(message);
}

} // namespace libtesk
