#include "archiver/file_scan.h"

#include "archiver/errors.h"
#include "archiver/file_routines.h"
#include "archiver/input_file.h"
#include "archiver/settings.h"

#include "format/sha1.h"

#include "platform/directory_listing.h"
#include "platform/path_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tesk {
namespace {

std::string internalName(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

void setStatus(SegmentList& records, size_t first, size_t last, char status)
{
    for (size_t i = first; i < last; ++i)
        records[i].status = status;
}

// A file that is there but cannot be read keeps what the archive holds of
// it: the status stays " " (not compared), and the command fails at its end.
void reportUnread(SegmentList& records, size_t first, size_t last, int error)
{
    errno = error;
    printSystemError(records[first].name.c_str());
    settings.inputUnread = true;
    setStatus(records, first, last, ' ');
}

size_t fileEnd(const SegmentList& records, size_t first, size_t end)
{
    size_t i = first + 1;
    while (i < end && records[i].name.empty())
        ++i;
    return i;
}

// What scanning one name or pattern saw, for the report of one that gave
// no file to add.
struct Sighting {
    bool matched = false;   // a file to add, or under -r a folder walked
    bool explained = false; // why nothing came of it is on standard error already
    int error = ENOENT;     // else the system's reason; 0: not a regular file
};

bool isFolder(const std::string& path)
{
    platform::DirectoryEntry entry;
    return platform::queryEntry(platform::toSystemPath(path), entry)
           && (entry.type == platform::EntryType::Directory || entry.target == platform::LinkTarget::Directory);
}

int scanFiles(const std::string& pattern, FileNameMap& map, Sighting& seen)
{
    const std::string prefix = directoryPrefix(pattern);
    const std::string base = pattern.substr(prefix.size());
    if (base.empty())
        return 0;
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(platform::toSystemPath(prefix), base, entries)) {
        // A folder that is not there matches nothing; one that cannot be
        // read would leave its files out unseen.
        if (errno != ENOENT && errno != ENOTDIR) {
            std::string folder = prefix.empty() ? "." : internalName(prefix);
            if (folder.size() > 1 && folder.back() == '\\')
                folder.pop_back();
            printSystemError(folder.c_str());
            settings.errorFlag = true;
            seen.explained = true;
        } else {
            seen.error = errno;
        }
        return 0;
    }
    int count = 0;
    for (const platform::DirectoryEntry& e : entries) {
        using platform::EntryType;
        using platform::LinkTarget;
        const bool link = e.type == EntryType::SymbolicLink;
        // A link is read as the open reads it: a link to a file is that
        // file, under the link's name; one whose target is missing is a
        // file that will not open, which the planning reports.
        const bool file = e.type == EntryType::RegularFile
                          || (link && (e.target == LinkTarget::File || e.target == LinkTarget::Missing));
        const bool folder = e.type == EntryType::Directory;
        const bool folderLink = link && e.target == LinkTarget::Directory;
        if (!file && !((folder || folderLink) && settings.recurse)) {
            if (folder || folderLink)
                seen.error = EISDIR;
            else if (seen.error != EISDIR)
                seen.error = 0; // a device, FIFO or socket: never archived
            continue;
        }
        const std::string name = internalName(prefix + e.name);
        if (e.name.find('\\') != std::string::npos) {
            // "\" parts the folders of a stored name: this file would come
            // back under another path, or take another file's place.
            std::fprintf(stderr, "Backslash in name, NOT added: %s\n", name.c_str());
            settings.errorFlag = true;
            seen.explained = true;
        } else if (file) {
            if (settings.verbose)
                std::fprintf(stderr, "%s\n", name.c_str());
            map.names[name] = true;
            seen.matched = true;
            ++count;
        } else if (folder) {
            Sighting inside;
            count += scanFiles(prefix + e.name + "\\*", map, inside);
            seen.matched = true; // a folder asked for: what it holds, maybe nothing
        } else {
            // Never entered: a link to "." or to a parent would never end.
            std::fprintf(stderr, "Link to a folder, not followed: %s\n", name.c_str());
            seen.explained = true;
        }
    }
    return count;
}

// Whether scanning pattern on disk would have named stored, an archived
// name whose folders '\' parts: the folder part as it stands, the last
// part by the wildcard rule, and under -r everything below a folder it
// matches.
bool scanWouldName(const std::string& pattern, const std::string& stored)
{
    const std::string prefix = directoryPrefix(pattern);
    const std::string base = pattern.substr(prefix.size());
    const std::string folder = internalName(prefix);
    if (base.empty() || stored.compare(0, folder.size(), folder) != 0)
        return false;
    const size_t cut = stored.find('\\', folder.size());
    if (cut != std::string::npos && !settings.recurse)
        return false;
    const std::string entry = stored.substr(folder.size(), cut == std::string::npos ? cut : cut - folder.size());
    return !entry.empty() && entry != "." && entry != ".." && platform::matchesWildcard(base, entry);
}

// d: the archived files that pattern names; returns those not named yet.
int nameArchivedFiles(const std::string& pattern, const SegmentList& archived, FileNameMap& map, Sighting& seen)
{
    int added = 0;
    for (const SegmentInfo& r : archived) {
        if (r.name.empty())
            continue;
        const std::string stored = internalName(r.name);
        if (!scanWouldName(pattern, stored))
            continue;
        seen.matched = true;
        bool& named = map.names[stored];
        added += named ? 0 : 1;
        named = true;
    }
    return added;
}

} // namespace

int scanArguments(const std::vector<std::string>& arguments, char command, const SegmentList& archived,
                  FileNameMap& map)
{
    int count = 0;
    for (const std::string& pattern : arguments) {
        Sighting seen;
        count += scanFiles(pattern, map, seen);
        if (command == 'd')
            count += nameArchivedFiles(pattern, archived, map, seen);
        // u also keeps the archive in step with the disk; for the others a
        // name that gives nothing is most likely mistyped, and an archive
        // made or changed without it is not the one asked for.
        if (seen.matched || seen.explained || command == 'u')
            continue;
        // "dir/", "." and ".." name a folder that no listing shows
        if (seen.error == ENOENT && isFolder(pattern))
            seen.error = EISDIR;
        std::fprintf(stderr, "%s: %s\n", internalName(pattern).c_str(),
                     seen.error != 0 ? std::strerror(seen.error) : "not a regular file");
        settings.errorFlag = true;
    }
    return count;
}

void compareWithFile(SegmentList& records, size_t first, size_t end, char status)
{
    const size_t last = fileEnd(records, first, end);
    if (status != 0) {
        setStatus(records, first, last, status);
        return;
    }
    if (records[first].name == ".")
        return;
    bool regular = false;
    FILE* file = openInput(records[first].name, regular);
    if (file == nullptr) {
        const int error = errno;
        if (!isGone(records[first].name, error)) {
            reportUnread(records, first, last, error);
            return;
        }
        setStatus(records, first, last, '>');
        return;
    }
    if (!regular) {
        // A FIFO or a device: reading it would wait or take its data.
        std::fclose(file);
        setStatus(records, first, last, '?');
        return;
    }
    int verdict = 0;
    for (size_t i = first; i < last; ++i)
        if (records[i].checksum[0] != 1 || (i + 1 < last && records[i].size < 0))
            verdict = 1;
    if (verdict == 0) {
        static thread_local std::vector<char> buffer(1 << 16);
        libtesk::Sha1 sha1;
        for (size_t i = first; i < last && verdict == 0; ++i) {
            int64_t want = records[i].size; // -1: to the end of the file
            while (want != 0) {
                const size_t ask = want < 0 || want > static_cast<int64_t>(buffer.size())
                                       ? buffer.size() : static_cast<size_t>(want);
                const size_t n = std::fread(buffer.data(), 1, ask, file);
                for (size_t k = 0; k < n; ++k)
                    sha1.put(static_cast<unsigned char>(buffer[k]));
                if (want > 0)
                    want -= static_cast<int64_t>(n);
                if (n < ask)
                    break;
            }
            const char* digest = sha1.digest();
            for (int k = 0; k < 20; ++k)
                if (static_cast<unsigned char>(digest[k]) != records[i].checksum[k + 1])
                    verdict = 2;
        }
        if (verdict == 0 && std::fgetc(file) != EOF)
            verdict = 2;
    }
    if (std::ferror(file)) {
        const int error = errno;
        std::fclose(file);
        reportUnread(records, first, last, error);
        return;
    }
    std::fclose(file);
    setStatus(records, first, last, verdict == 0 ? '=' : verdict == 1 ? '?' : '#');
}

void applyAddRules(const SegmentList& records, FileNameMap& map)
{
    for (const SegmentInfo& r : records) {
        if (r.name.empty())
            continue;
        // "=": nothing to add. " " after a comparison: the file is there but
        // could not be read; that was reported and its segments stay.
        if (r.status == '=' || r.status == ' ') {
            const auto it = map.names.find(r.name);
            if (it != map.names.end())
                it->second = false;
        } else if (r.status == '#' || r.status == '?') {
            map.names[r.name] = true;
        }
    }
}

bool solidCheck(const SegmentList& records)
{
    long removed = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].beginsBlock())
            removed = -1;
        if (isRemovedStatus(records[i].status)) {
            if (removed < 0)
                removed = static_cast<long>(i);
        } else if (removed >= 0) {
            std::fprintf(stderr,
                         "Error: cannot delete %s in segment %d and keep %s in segment %d in solid archive\n",
                         records[removed].name.c_str(), static_cast<int>(removed + 1),
                         records[i].name.c_str(), static_cast<int>(i + 1));
            return false;
        }
    }
    return true;
}

} // namespace tesk
