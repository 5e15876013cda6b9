#pragma once

namespace platform {

// The processor count a program should assume: NUMBER_OF_PROCESSORS when it
// holds a decimal number of at least 1 (the variable Windows sets and users
// override), else the number of processors this process may run on.
int processorCount();

} // namespace platform
