#pragma once

namespace tesk {

// The whole program: options, model, then one command. Returns the exit
// code.
int teskMain(int argc, const char* const* argv);

} // namespace tesk
