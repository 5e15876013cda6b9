#include "fastarc/directory_walk.h"

#include "fastarc/archive_format.h"
#include "fastarc/messages.h"
#include "fastarc/pipeline.h"
#include "fastarc/settings.h"
#include "fastarc/text_helpers.h"
#include "platform/directory_listing.h"
#include "platform/full_path.h"

#include <fnmatch.h>
#include <vector>

namespace tarvik {

namespace {

ArchiveIdentity archive;

bool is_the_archive(const std::string& full, const platform::DirectoryEntry& entry)
{
    if (archive.has_file_id && entry.device == archive.device && entry.inode == archive.inode)
        return true;
    // Entries are never links, so a full path that can match ends in the
    // entry's own name: only those are worth resolving.
    const std::string& path = archive.full_path;
    const std::string last = path.substr(path.find_last_of('/') + 1);
    if (to_lower_string(last) != to_lower_string(entry.name))
        return false;
    return to_lower_string(platform::fullPath(full)) == to_lower_string(path);
}

// The listing's own rule: fnmatch without flags, so that "*" also takes
// names that begin with a dot.
bool matches_pattern(const std::string& pattern, const std::string& name)
{
    return pattern == "*" || fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

} // namespace

void set_archive_identity(const ArchiveIdentity& identity)
{
    archive = identity;
}

SourcePattern split_source_pattern(const std::string& source)
{
    if (is_directory(source))
        return {source, ""};
    const std::string p = strip_current_dir_prefix(source);
    const size_t last = p.find_last_of("/\\");
    if (last == std::string::npos)
        return {"", p};
    return {p.substr(0, last), p.substr(last + 1)};
}

std::string dir_or_current(const std::string& s)
{
    return s.empty() ? "./" : s;
}

std::string strip_dot_backslash(const std::string& s)
{
    if (s.size() >= 2 && s[0] == '.' && s[1] == '\\')
        return s.substr(2);
    return s;
}

void write_dir_record(const std::string& name)
{
    write_entry_record(kTagDirectory, name);
}

void compress_directory(std::string dir, std::string pattern)
{
    dir = strip_dot_backslash(dir);
    const std::string prefix = dir.empty() ? "" : strip_trailing_separator(dir) + "/";
    if (!dir.empty())
        print_msg(2, "%s%s%s\n", kClearLine, dir.c_str(), "/");

    // With -r one listing of everything serves both passes.
    std::vector<platform::DirectoryEntry> entries;
    // A directory that cannot be read contributes nothing.
    if (!platform::listDirectory(dir_or_current(prefix), settings.recurse ? "*" : pattern, entries))
        return;
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.type == platform::EntryType::Directory)
            continue;
        if (settings.recurse && !matches_pattern(pattern, entry.name))
            continue;
        const std::string full = prefix + entry.name;
        // Links are not followed, and FIFOs, sockets or devices would block
        // or never end: only regular files are archived.
        if (entry.type != platform::EntryType::RegularFile) {
            print_msg(4, "%s%s: Error opening source file '%s' - skipped\n", kClearLine, "tarvik", full.c_str());
            continue;
        }
        if (is_the_archive(full, entry))
            continue;
        compress_entry(full, entry.name);
    }

    if (!settings.recurse)
        return;
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.type != platform::EntryType::Directory)
            continue;
        write_dir_record(entry.name);
        compress_directory(prefix + entry.name, pattern);
        const uint8_t leave = kTagLeave;
        write_exact(&leave, 1);
    }
}

} // namespace tarvik
