#pragma once
// How Parvell names its files.

#include <string>

namespace parvell {

// True when the name ends in '.', then Q and V in either case.
bool names_qv_file(const std::string& name);

// The name cut at its last '.', unless that '.' is its first character.
std::string Strip_Extension(const std::string& name);

// The BB file of an order: BB007.txt for 7 (the order's last three digits).
std::string bb_file_name(unsigned order);

} // namespace parvell
