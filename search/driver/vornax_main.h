#pragma once

namespace vornax {

// The whole program: heading, loading strstr_VORNAX.TXT from the working
// directory, then the test the argument count selects.
int vornax_main(int argc, char** argv);

} // namespace vornax
