#pragma once
#include "archiver/settings.h"

namespace tesk {

// Reads the options and checks the command into s (whose threadCount holds
// the detected default). False when the words do not fit: the caller
// prints the usage text. Prints the block-size correction of -m1/-m2.
bool parseCommandLine(int argc, const char* const* argv, ProgramSettings& s);

} // namespace tesk
