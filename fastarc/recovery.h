#pragma once

namespace tarvik {

// Called by a decompression worker after a damaged chunk. Without -R it
// ends the run. With -R it skips to the next chunk marker, fills the lost
// range of the file with "!" and lets the worker go on from that record.
void recover_scan();

} // namespace tarvik
