#pragma once
// The run's totals, for the closing reports. They only grow.

#include <atomic>
#include <cstdint>

namespace tarvik {

extern uint32_t file_count;               // files archived or restored
extern std::atomic<uint64_t> total_bytes; // read from sources, or restored (also with -D)
extern uint64_t bad_bytes;                // replaced by "!" in recovery
extern uint32_t skipped_sources;          // files and folders passed over with -C
extern uint32_t changed_sources;          // files that changed while they were read
extern uint32_t unrestored_entries;       // files and folders an archive holds but a restore left out

} // namespace tarvik
