#pragma once

namespace platform {

// Whether a standard stream (0, 1 or 2) is a terminal rather than a file or
// pipe, the runtime's _isatty.
bool isConsole(int stream);

} // namespace platform
