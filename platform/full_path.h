#pragma once
#include <string>

namespace platform {

// The absolute, resolved form of a path (GetFullPathName). A name that does
// not exist yet resolves through its directory. An empty path is the current
// directory. Returns an empty string when even the directory cannot be
// resolved.
std::string fullPath(const std::string& path);

} // namespace platform
