#pragma once

namespace mirel {

// The whole program: mirel1 N|d input output. 0 after a finished run,
// 1 after the usage screen or any failure.
int mirel_main(int argc, char** argv);

} // namespace mirel
