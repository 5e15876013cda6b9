#pragma once
// Programs written for Windows build their paths with '\'. They keep that
// form internally; at each call into the operating system it becomes '/'.

#include <string>

namespace platform {

std::string toSystemPath(const std::string& path);

} // namespace platform
