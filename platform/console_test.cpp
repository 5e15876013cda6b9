/*
 * Asks isatty about a descriptor; a closed or invalid one also gives false.
 */
#include "platform/console_test.h"

#include <unistd.h>

namespace platform {

bool isConsole(int stream)
{
    return isatty(stream) == 1;
}

} // namespace platform
