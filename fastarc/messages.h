#pragma once
// Talking to the user: messages by level on standard error, the one way
// out on failure, and the help text.

namespace tarvik {

// A carriage return, 58 spaces and a carriage return: overwrites the
// progress line.
extern const char* const kClearLine;

// Levels: 0 and 4 always; 1 with -v on a console (the progress line);
// 2 and 3 with -v; others never.
void print_msg(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints "tarvik: " and the message, deletes the destination being written
// and ends the process with 255. Safe to call from several workers at once:
// the first reports, the others wait for the end.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For the fuzz harness only: called with the message before fatal ends the
// process; a handler that throws turns the failure into an exception (the
// run must then have used one worker, on the calling thread).
using FatalHandler = void (*)(const char* message);
void set_fatal_handler(FatalHandler handler);

[[noreturn]] void print_usage();

} // namespace tarvik
