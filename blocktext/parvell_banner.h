#pragma once

namespace parvell {

// The banner line and the author's notes that follow it, 108 lines.
void print_banner();
int banner_note_lines();

} // namespace parvell
