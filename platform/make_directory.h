#pragma once
#include <string>

namespace platform {

// CreateDirectory: one level, permissions 0777 under the umask. False when
// it could not be made, also when it exists already.
bool makeDirectory(const std::string& path);

} // namespace platform
