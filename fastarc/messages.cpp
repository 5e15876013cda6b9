#include "fastarc/messages.h"

#include "fastarc/file_io.h"
#include "fastarc/settings.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tarvik {

const char* const kClearLine = "\r                                                          \r";

namespace {

bool level_shown(int level)
{
    switch (level) {
    case 0:
    case 4:
        return true;
    case 1:
        return settings.verbose && settings.console;
    case 2:
    case 3:
        return settings.verbose;
    default:
        return false;
    }
}

std::atomic_flag fatal_entered = ATOMIC_FLAG_INIT;
FatalHandler fatal_handler = nullptr;

} // namespace

void print_msg(int level, const char* format, ...)
{
    if (!level_shown(level))
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void set_fatal_handler(FatalHandler handler)
{
    fatal_handler = handler;
}

void fatal(const char* format, ...)
{
    char message[16384];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (fatal_handler != nullptr) {
        // A handler that throws goes on in this process: what the failed run
        // was writing must be gone first, as it would be at the exit.
        discard_destination();
        fatal_handler(message);
    }
    // A worker may fail while others are still running: only the first
    // failure is reported, and nobody else must touch the destination.
    if (fatal_entered.test_and_set()) {
        for (;;)
            pause();
    }
    print_msg(0, "\r%s\r%s: %s\n", kClearLine, "tarvik", message);
    discard_destination();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(255);
}

} // namespace tarvik
