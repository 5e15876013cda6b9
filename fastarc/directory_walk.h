#pragma once
// Choosing the files to archive: one source argument names a directory and
// a file-name pattern; the walk archives the matching files, and with -r
// every directory below, as nested "D", "F" and "U" records.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

struct SourcePattern {
    std::string directory;  // empty: the current directory
    std::string pattern;    // empty: nothing to archive
};

SourcePattern split_source_pattern(const std::string& source);

struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The archive being written, which the walk must never archive into itself.
struct ArchiveIdentity {
    std::string full_path;        // compared without regard to letter case
    // Device and inode, whatever the spelling: the file being written and,
    // with -f, the file it is about to replace.
    std::vector<FileId> files;
};
void set_archive_identity(const ArchiveIdentity& identity);

// Walks dir (and with -r the tree below it) through folders held open, so
// that paths longer than the system's limit are archived whole. A link to
// a file is archived as that file under the link's name; a link to a
// folder is never entered (it could loop), and the walk says so.
void compress_directory(std::string dir, std::string pattern);

std::string dir_or_current(const std::string& s);
std::string strip_dot_backslash(const std::string& s);
void write_dir_record(const std::string& name);

} // namespace tarvik
