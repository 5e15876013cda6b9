#pragma once
#include "archiver/job.h"
#include "archiver/segment_info.h"

#include <string>

namespace tesk {

// Whether x writes this record out.
bool shouldExtract(const SegmentInfo& record);

// The x forms' name changes, the refusal of names that would land outside
// the target, and the one-writer-per-output-file rule; then the
// comparison with the disk and the messages before the jobs.
void prepareExtraction(SegmentList& records);

// Decodes the job's blocks from the archive and writes the extracted files.
void extractJob(Job& job, const SegmentList& records);

// Appends pieces of files that continue across jobs to their files.
void joinExtractedPieces(const JobList& jobs, const SegmentList& records);

// Creates every directory along path.
void makeDirectories(const std::string& path);

// True for a stored name that is absolute, carries a drive or UNC prefix,
// or climbs with "..".
bool isUnsafeName(const std::string& name);

} // namespace tesk
