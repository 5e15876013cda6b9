/*
 * Builds a failure from errno, so call it before anything else changes errno.
 */
#include "bitpredict/grell/grell_failure.h"

#include <cerrno>
#include <cstring>

namespace grell {

GrellFailure systemFailure(const std::string& name)
{
    return {name + ": " + std::strerror(errno) + "\n", GrellFailure::Channel::Stderr};
}

} // namespace grell
