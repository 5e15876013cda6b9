#pragma once
// The front end's records of archived segments and planned pieces, and the
// map of named files.

#include "platform/file_identity.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tesk {

struct SegmentInfo {
    // Archived: bytes the segment occupies in the archive. Planned piece:
    // its byte offset in its file.
    int64_t csize = 0;
    // Archived: the size from the comment, -1 without one. Piece: length.
    int64_t size = -1;
    // Memory the block needs in MB on a block's first segment, else -1
    // (a planned piece: 0 when it begins a block).
    int blockMB = -1;
    std::string name;              // empty: continues the previous file
    unsigned char checksum[21] = {}; // [0] = 1 when a SHA-1 follows
    char status = ' ';
    // Not to be written by x: an unsafe stored name or a second file of
    // one output name.
    bool refused = false;
    // A planned piece: its file as planning saw it; reading a file that is
    // no longer this one fails the job.
    platform::FileIdentity source;

    bool beginsBlock() const { return blockMB >= 0; }
    void print(FILE* stream) const;
};

// Status characters: " " not compared, "=" identical, "#" differs, "?"
// cannot be compared, ">" missing on disk or named for deletion, "<" new.
inline bool isRemovedStatus(char c) { return c == '#' || c == '>' || c == '?'; }

using SegmentList = std::vector<SegmentInfo>;

// File name -> whether the file is to be added, in ascending byte order.
class FileNameMap {
public:
    bool contains(const std::string& name) const
    {
        const auto it = names.find(name);
        return it != names.end() && it->second;
    }
    std::map<std::string, bool> names;
};

} // namespace tesk
