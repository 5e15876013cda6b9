#include "fastarc/thread_buffers.h"

#include "fastarc/archive_format.h"
#include "fastarc/messages.h"

#include <cstdlib>
#include <new>

namespace tarvik {

falvex::CompressState* codec_state[MAX_THREAD_COUNT];
uint8_t* source_buffer[MAX_THREAD_COUNT];
uint8_t* destination_buffer[MAX_THREAD_COUNT];

void alloc_thread_buffers(uint64_t chunk_size)
{
    // The destination also takes a chunk record's lead in front of the chunk.
    const size_t bytes = static_cast<size_t>(chunk_size + kChunkSlack);
    const size_t destination_bytes = bytes + kChunkRecordLead;
    for (int t = 0; t < settings.thread_count; ++t) {
        // Normally called once per run; a second call (the fuzz harness runs
        // many) must not keep the earlier buffers.
        delete codec_state[t];
        std::free(source_buffer[t]);
        std::free(destination_buffer[t]);
        codec_state[t] = new (std::nothrow) falvex::CompressState;
        source_buffer[t] = static_cast<uint8_t*>(std::malloc(bytes));
        destination_buffer[t] = static_cast<uint8_t*>(std::malloc(destination_bytes));
        if (codec_state[t] == nullptr || source_buffer[t] == nullptr || destination_buffer[t] == nullptr)
            fatal("Error allocating memory - decrease -T and -K flags");
    }
}

} // namespace tarvik
