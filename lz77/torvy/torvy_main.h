#pragma once

namespace torvy {

// The whole program: compresses a file block by block once, decodes all
// blocks for more than a second and prints the report line. Exit 0 after the
// report, 1 when the file cannot be read or a block decodes to the wrong
// length, 2 for the usage, 3 when the code tables cannot be built.
int torvy_main(int argc, char** argv);

} // namespace torvy
