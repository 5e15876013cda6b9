#pragma once

namespace platform {

enum class PriorityClass { Background, Idle, Normal, AboveNormal };

// Sets the scheduling priority of the whole process. Background also moves
// disk I/O to the idle class. Only Background reports a refusal (so that the
// caller can fall back to Idle); a raise the process is not permitted keeps
// the current priority silently.
bool setPriorityClass(PriorityClass priority);

} // namespace platform
