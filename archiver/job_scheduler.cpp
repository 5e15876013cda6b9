/*
 * Runs each job on a thread of its own and collects the results on the calling thread. runJobs
 * starts READY jobs until threadCount of them run, then sleeps until jobThread marks one FINISHED
 * or FINISHED_ERR, joins it and settles it as OK or ERR. Job threads hold pointers into the list
 * and to work, so neither may move before runJobs returns.
 */
#include "archiver/job.h"

#include "archiver/errors.h"
#include "archiver/settings.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>

namespace tesk {
namespace {

std::mutex stateMutex;
std::condition_variable stateChanged;

void jobThread(Job* job, const std::function<void(Job&)>* work)
{
    bool failed = false;
    try {
        (*work)(*job);
    } catch (const char*) {
        // A raised message has already been reported, so the job is just marked as failed.
        failed = true;
    } catch (const std::exception& e) {
        // Not raised by our own code (an allocation failing, say): report
        // it the same way so the thread never ends the process.
        settings.errorFlag = true;
        std::fprintf(stderr, "tesk error: %s\n", e.what());
        failed = true;
    } catch (...) {
        settings.errorFlag = true;
        std::fprintf(stderr, "tesk error: unknown failure\n");
        failed = true;
    }
    {
        // Changing the state under the mutex keeps the notification from falling between the
        // waiter's check of the states and its sleep.
        std::lock_guard<std::mutex> lock(stateMutex);
        job->state = failed ? FINISHED_ERR : FINISHED;
    }
    stateChanged.notify_all();
}

} // namespace

void runJobs(JobList& jobs, const std::function<void(Job&)>& work)
{
    size_t done = 0;
    int running = 0;
    while (done < jobs.size()) {
        if (running < settings.threadCount) {
            Job* chosen = nullptr;
            {
                // Running jobs write their final state under the mutex
                // while this scan reads every state.
                std::lock_guard<std::mutex> lock(stateMutex);
                for (Job& job : jobs) {
                    if (job.state != READY)
                        continue;
                    if (chosen == nullptr) {
                        chosen = &job;
                        if (settings.threadCount == 1)
                            break;
                    } else if (job.total > chosen->total) {
                        // A strictly larger total is needed to replace the choice, so with totals
                        // 5, 9, 9 the second job goes first.
                        chosen = &job;
                    }
                }
            }
            if (chosen != nullptr) {
                chosen->state = RUNNING;
                try {
                    chosen->thread = std::thread(jobThread, chosen, &work);
                    ++running;
                } catch (const std::exception&) {
                    // A job that never started counts as failed, never as
                    // one still to wait for.
                    settings.errorFlag = true;
                    std::fprintf(stderr, "tesk error: cannot start a thread for job %d\n", chosen->number);
                    chosen->state = ERR;
                    ++done;
                }
                continue;
            }
        }
        Job* finished = nullptr;
        {
            std::unique_lock<std::mutex> lock(stateMutex);
            // With a threadCount of at least 1, this is reached when the limit is used up or no
            // READY job is left, so some job is still to be collected. The states are checked
            // before sleeping, so a job that has already finished is found at once.
            stateChanged.wait(lock, [&] {
                for (Job& job : jobs)
                    if (job.state == FINISHED || job.state == FINISHED_ERR) {
                        finished = &job;
                        return true;
                    }
                return false;
            });
        }
        finished->thread.join();
        // OK and ERR no longer match the test above, so a job is joined and counted once.
        finished->state = finished->state == FINISHED ? OK : ERR;
        ++done;
        --running;
    }
}

} // namespace tesk
