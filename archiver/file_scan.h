#pragma once
#include "archiver/segment_info.h"

#include <string>
#include <vector>

namespace tesk {

// Adds the regular files that the file arguments of c, a, u or d name to
// map and returns their number: wildcards in a name's last part, '*' and
// '?' only; with -r, directories are walked too. A link to a file counts
// as a file under the link's name; a link to a folder is named on standard
// error and never entered. A folder that cannot be read is reported and
// sets the error flag. For d an argument also names the archived files it
// would have matched on disk, whether they stand there or not. For c, a
// and d an argument that names no file is reported with why ("%s: No such
// file or directory", or the system's text) and sets the error flag.
int scanArguments(const std::vector<std::string>& arguments, char command, const SegmentList& archived,
                  FileNameMap& map);

// Sets the status of one file's records [first, next named record or end):
// the given status, or the result of comparing with the file on disk (">"
// only when the file is gone; one that is there but cannot be read is
// reported, keeps " " and sets settings.inputUnread).
void compareWithFile(SegmentList& records, size_t first, size_t end, char status);

// The rules that turn statuses into the files to add (c, a, u).
void applyAddRules(const SegmentList& records, FileNameMap& map);

// False (after printing why) when a removal would cut a solid block while
// keeping later segments of it.
bool solidCheck(const SegmentList& records);

} // namespace tesk
