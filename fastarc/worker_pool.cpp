#include "fastarc/worker_pool.h"

#include "fastarc/messages.h"

#include <cstdint>
#include <pthread.h>

namespace tarvik {

namespace {

pthread_mutex_t pool_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t start_signal = PTHREAD_COND_INITIALIZER;
pthread_cond_t done_signal = PTHREAD_COND_INITIALIZER;

// All guarded by pool_mutex. Pool thread k serves slot k + 1.
uint64_t generation = 0;   // one per start of helpers
int active = 0;            // pool threads taking part in this generation
int running = 0;           // of those, not finished yet
WorkerRoutine current = nullptr;
int created = 0;

// Set by the caller for the file in hand; only its own thread reads them.
WorkerRoutine pending = nullptr;
int pending_count = 0;
bool helpers_started = false;

void* pool_thread(void* argument)
{
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    void* const slot = reinterpret_cast<void*>(static_cast<intptr_t>(index + 1));
    uint64_t seen = 0;
    pthread_mutex_lock(&pool_mutex);
    for (;;) {
        while (generation == seen)
            pthread_cond_wait(&start_signal, &pool_mutex);
        seen = generation;
        // A thread made for a file with more workers sits out the others.
        if (index >= active)
            continue;
        const WorkerRoutine routine = current;
        pthread_mutex_unlock(&pool_mutex);
        routine(slot);
        pthread_mutex_lock(&pool_mutex);
        if (--running == 0)
            pthread_cond_signal(&done_signal);
    }
}

void wait_for_helpers()
{
    if (!helpers_started)
        return;
    pthread_mutex_lock(&pool_mutex);
    while (running > 0)
        pthread_cond_wait(&done_signal, &pool_mutex);
    pthread_mutex_unlock(&pool_mutex);
}

} // namespace

void start_helpers()
{
    if (helpers_started || pending_count <= 1)
        return;
    helpers_started = true;
    const int helpers = pending_count - 1;
    while (created < helpers) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, pool_thread, reinterpret_cast<void*>(static_cast<intptr_t>(created))) != 0)
            fatal("Error creating thread - decrease -T flag");
        pthread_detach(thread);
        ++created;
    }
    pthread_mutex_lock(&pool_mutex);
    current = pending;
    active = helpers;
    running = helpers;
    ++generation;
    pthread_cond_broadcast(&start_signal);
    pthread_mutex_unlock(&pool_mutex);
}

void run_workers_on_demand(WorkerRoutine routine, int count)
{
    pending = routine;
    pending_count = count;
    helpers_started = false;
    routine(nullptr);
    wait_for_helpers();
}

void run_workers(WorkerRoutine routine, int count)
{
    pending = routine;
    pending_count = count;
    helpers_started = false;
    start_helpers();
    routine(nullptr);
    wait_for_helpers();
}

} // namespace tarvik
