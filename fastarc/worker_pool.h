#pragma once
// The per-file workers. Each file's work runs its workers at once and
// returns when every one has finished, as if each file created and joined
// its own threads. Slot 0 runs on the calling thread, and the threads of
// the other slots are made once and kept, so that a tree of many small files
// does not pay for thousands of thread creations and wake-ups.

namespace tarvik {

using WorkerRoutine = void* (*)(void* slot);

// Runs routine with slots 0 .. count - 1 at once and waits for all of them.
// A thread that cannot be made ends the run.
void run_workers(WorkerRoutine routine, int count);

// The same, but slots 1 .. count - 1 start only when slot 0 calls
// start_helpers: a file that turns out to need one worker needs no other.
void run_workers_on_demand(WorkerRoutine routine, int count);
void start_helpers();

} // namespace tarvik
