#pragma once
// Changing the archive once every job has succeeded: removed segments go by
// moving the later bytes down in place, then the job files are appended.
// Each step is checked; a failing update leaves the archive as it was.

#include "archiver/job.h"

#include <string>

namespace tesk {

// a, u, d: removes the archived records (the first archivedCount) whose
// status is "#", ">" or "?", after making sure the archive can then take
// appendTotal more bytes. False (after printing why) when the update
// cannot be made; the archive is then unchanged.
bool removeSegments(const SegmentList& records, size_t archivedCount, int64_t appendTotal);

// c, a, u: appends the job files in job order to target, deleting each.
// False when a file could not be appended; the target is then cut back to
// its length before (or removed when it did not exist).
bool appendJobFiles(const std::string& target, const JobList& jobs, double& total);

// Sum of the sizes of the jobs' temporary files.
int64_t jobFilesSize(const JobList& jobs);

// c: writes the new archive under a temporary name beside it and puts it
// in place of the old one only once it is complete.
bool createArchive(const JobList& jobs);

} // namespace tesk
