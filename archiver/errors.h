#pragma once

namespace tesk {

// Raises an error the way the whole program does: sets the error flag,
// prints "tesk error: msg" and throws msg (a const char*).
[[noreturn]] void raiseError(const char* msg);

// Prints the system's error text for a name, as perror does.
void printSystemError(const char* name);

// A configuration syntax error: its message is already printed; main ends
// the process with exit code 1 and no further message.
struct ConfigSyntaxError {};

} // namespace tesk
