#pragma once
// Every worker owns one codec state and two chunk buffers, indexed by its
// slot, allocated once per run so that no codec call allocates or locks.

#include "fastarc/codec/falvex.h"
#include "fastarc/settings.h"

#include <cstddef>
#include <cstdint>

namespace tarvik {

// Room a compressed chunk may need beyond the bytes it holds.
constexpr size_t kChunkSlack = falvex::FVX_DESTINATION_SLACK;

extern falvex::CompressState* codec_state[MAX_THREAD_COUNT];
extern uint8_t* source_buffer[MAX_THREAD_COUNT];       // chunk size + 400 bytes
extern uint8_t* destination_buffer[MAX_THREAD_COUNT];  // chunk size + 400 bytes

// For workers 0 .. thread count - 1; a failed allocation ends the run.
void alloc_thread_buffers(uint64_t chunk_size);

} // namespace tarvik
