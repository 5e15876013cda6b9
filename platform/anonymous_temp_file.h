#pragma once
#include <cstdio>

namespace platform {

// The runtime's tmpfile(): a binary read/write stream on a fresh file that
// disappears when closed. Made with mkstemp under TMPDIR (or /tmp) and
// unlinked at once, so its name is never predictable and nothing is left
// behind even if the process dies. nullptr with errno set on failure.
FILE* openAnonymousTempFile();

} // namespace platform
