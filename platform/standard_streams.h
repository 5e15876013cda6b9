#pragma once
// The three standard streams of a run: kept from being taken over by the
// program's own files at the start, and standard output's fate checked at
// the end.

namespace platform {

// A standard descriptor the caller closed would be handed to the next file
// the program opens, and its reports would then land in that file. Each
// closed one is taken by /dev/null opened the wrong way round, so the
// number stays taken and every read or write fails as on the closed
// descriptor. Call first thing in main.
void reserveStandardDescriptors();

// Flushes standard output now, for lines that must be out before what
// follows on standard error. A failure is remembered with its reason for
// finishStandardOutput: the stream drops what it could not write, so by
// the end nothing may be left to fail again.
void flushStandardOutput();

// Flushes and closes standard output. When anything written to it was
// lost, says so on standard error ("standard output: " and the reason)
// and returns false. A standard output the caller closed is no failure
// while nothing was written to it.
bool finishStandardOutput();

} // namespace platform
