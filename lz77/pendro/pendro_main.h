#pragma once

namespace pendro {

// The whole program: "pendro c input output" compresses, "pendro d input
// output" restores. Exit 0 after the final line, 1 on any failure.
int pendro_main(int argc, char** argv);

} // namespace pendro
