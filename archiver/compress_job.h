#pragma once
#include "archiver/job.h"

namespace tesk {

// Compresses the job's pieces into complete blocks in the job's temporary
// file. storeNames: false for c with the archive as its only argument.
void compressJob(Job& job, const SegmentList& records, bool storeNames);

// The pcomp size exponent of a -m1/-m2 block: the smallest i with
// 2^i - 257 not below total, 32 when there is none.
int bwtSizeExponent(double total);

} // namespace tesk
