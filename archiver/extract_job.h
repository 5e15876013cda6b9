#pragma once
#include "archiver/extracted_files.h"
#include "archiver/job.h"
#include "archiver/segment_info.h"

#include <string>

namespace tesk {

// Whether x writes this record out.
bool shouldExtract(const SegmentInfo& record);

// The x forms' name changes, the refusal of names that would land outside
// the target; then the comparison with the disk, the refusal of an output
// that is the archive itself and the one-writer-per-output-file rule, and
// the messages before the jobs. files learns what will be extracted.
void prepareExtraction(SegmentList& records, ExtractedFiles& files);

// Decodes the job's blocks from the archive and writes the extracted files.
void extractJob(Job& job, const SegmentList& records, ExtractedFiles& files);

// Appends pieces of files that continue across jobs to their files, then
// puts complete files in place and removes those that are not.
void joinExtractedPieces(const JobList& jobs, const SegmentList& records, ExtractedFiles& files);

// Creates every directory along path.
void makeDirectories(const std::string& path);

// True for a stored name that is absolute, carries a UNC prefix, or
// climbs with "..".
bool isUnsafeName(const std::string& name);

} // namespace tesk
