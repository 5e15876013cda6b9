#pragma once

namespace haldor {

// The whole program: parses the width, counts and reports. Always 0.
int haldor_main(int argc, char** argv);

} // namespace haldor
