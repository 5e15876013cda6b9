#pragma once
#include "archiver/segment_info.h"

#include <cstdio>

namespace tesk {

// Walks every block and segment of an open archive, skipping the coded
// data, and appends one record per segment. With list, prints each row
// once its size is final. Damage costs the current attempt: reading goes
// on with a fresh decompressor from the current position. Returns the
// errno of a read of the archive that failed (the index then stops short),
// 0 when every read succeeded.
int readArchiveIndex(FILE* archive, bool list, SegmentList& records);

void printListingHeader(const std::string& archiveName);

} // namespace tesk
