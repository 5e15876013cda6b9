#pragma once

namespace parvell {

// The whole program: compresses a text into name.QV, or restores a .QV file
// and measures the restoring speed against memcpy. Exit 0 after compressing,
// -1 after decompressing and after a pool overflow, 1 on every other failure.
int parvell_main(int argc, char** argv);

} // namespace parvell
