#pragma once
// The files x writes, one for each record that heads an extracted file.
// Each is written beside its name under a temporary one and renamed to its
// name only once complete: over the old file it replaces, or, for a file
// missing on disk, only where nothing stands (never over one that appeared
// meanwhile). A device or FIFO is written in place. A file is complete once every job that holds a
// piece of it ended well and the pieces were joined; one that is not is
// removed (or its temporary file is), and nothing this run did not make is
// ever removed.

#include "archiver/segment_info.h"

#include "platform/created_file.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tesk {

class ExtractedFiles {
public:
    ExtractedFiles() = default;
    // Removes what was opened and never settled (a run cut short).
    ~ExtractedFiles();
    ExtractedFiles(const ExtractedFiles&) = delete;
    ExtractedFiles& operator=(const ExtractedFiles&) = delete;

    // Takes note of the files the records will extract (shouldExtract on a
    // named record), once the names and statuses are final.
    void track(const SegmentList& records);

    // Opens the file that record `head` names for binary writing; null
    // with errno set when it cannot be. Each head is opened by one job.
    FILE* open(size_t head, const SegmentInfo& record);
    // Where the file's bytes go while it is written (pieces are joined
    // there).
    std::string writePath(size_t head) const;
    bool opened(size_t head) const;

    // A piece of the file could not be written or decoded. Any thread.
    void markFailed(size_t head);
    bool failed(size_t head) const;

    // After all jobs and the join: replacements go in place, files that are
    // not complete are removed with "Incomplete, NOT extracted: %s". False
    // when any file is not complete.
    bool settle(const SegmentList& records);

private:
    enum class Mode { None, Created, Replacing, InPlace };
    struct Entry {
        Mode mode = Mode::None;
        std::string path;   // the file's system path
        std::string temp;   // Created, Replacing: the file written beside it
        platform::CreatedFile made;  // that temporary file
        std::atomic<bool> failed{false};
    };
    Entry* find(size_t head) const;
    void removeUnfinished(Entry& e);
    void forget(Entry& e);

    std::vector<size_t> heads_;         // ascending record indexes
    std::unique_ptr<Entry[]> entries_;  // one for each of heads_
};

// The record that heads the file record i belongs to (i itself when it has
// a name; 0 when no named record comes before it).
size_t fileHead(const SegmentList& records, size_t i);

} // namespace tesk
