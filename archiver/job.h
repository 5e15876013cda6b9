#pragma once
// Units of work and the scheduler that runs them on threads.

#include "archiver/segment_info.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace tesk {

enum JobState { READY = 0, RUNNING = 1, FINISHED_ERR = 2, FINISHED = 3, ERR = 4, OK = 5 };

struct Job {
    Job(int number, int64_t offset, size_t first, size_t end, const SegmentList& records);

    int state = READY;
    std::thread thread;
    int number;
    size_t first, end;   // the job's records are [first, end)
    int64_t offset;      // extraction: where the job's first block begins
    double total = 0;    // sum of the records' sizes, orders the jobs

    void print(FILE* stream, const SegmentList& records) const;
};

using JobList = std::vector<Job>;

// Cuts the files to add into pieces appended to records (status "<"). A
// file that cannot be opened is reported and sets the error flag.
void planPieces(const FileNameMap& map, SegmentList& records);
// Groups the new pieces, from index firstNew on, into compression jobs.
void planCompressionJobs(const SegmentList& records, size_t firstNew, JobList& jobs);
// One job per block that holds a record to extract, up to the last one.
void planExtractionJobs(const SegmentList& records, JobList& jobs);

// Runs every job, at most threadCount at once, the largest READY job first
// (with one thread, in order). work runs on the job's own thread; a raised
// error ends the job as ERR. Every thread is joined before it returns.
void runJobs(JobList& jobs, const std::function<void(Job&)>& work);

} // namespace tesk
