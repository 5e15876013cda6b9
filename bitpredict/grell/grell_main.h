#pragma once

namespace grell {

// The whole program: grell command input output. 0 after a finished run
// or the usage screen, 1 after any failure.
int grell_main(int argc, char** argv);

} // namespace grell
