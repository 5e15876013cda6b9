// The program's error function, for test binaries that link tesk's logic
// without its main.
#include "archiver/errors.h"

#include "format/streams.h"

void libtesk::reportError(const char* message)
{
    tesk::raiseError(message);
}
