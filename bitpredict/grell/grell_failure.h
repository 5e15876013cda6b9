#pragma once
#include <string>

namespace grell {

// Ends the run with exit status 1 after `text` is printed; carried up to
// main so library code never exits the process itself.
struct GrellFailure {
    enum class Channel { Stdout, Stderr };
    std::string text;
    Channel channel;
};

// "name: reason" from errno, as perror prints it.
GrellFailure systemFailure(const std::string& name);

} // namespace grell
