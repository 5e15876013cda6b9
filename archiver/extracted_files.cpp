#include "archiver/extracted_files.h"

#include "archiver/errors.h"
#include "archiver/extract_job.h"
#include "archiver/file_routines.h"
#include "archiver/settings.h"

#include "platform/path_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {

size_t fileHead(const SegmentList& records, size_t i)
{
    while (i > 0 && records[i].name.empty())
        --i;
    return i;
}

namespace {

mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

ExtractedFiles::~ExtractedFiles()
{
    for (size_t k = 0; k < heads_.size(); ++k)
        removeUnfinished(entries_[k]);
}

void ExtractedFiles::track(const SegmentList& records)
{
    heads_.clear();
    for (size_t i = 0; i < records.size(); ++i)
        if (!records[i].name.empty() && shouldExtract(records[i]))
            heads_.push_back(i);
    entries_.reset(new Entry[heads_.size()]);
}

ExtractedFiles::Entry* ExtractedFiles::find(size_t head) const
{
    const auto it = std::lower_bound(heads_.begin(), heads_.end(), head);
    if (it == heads_.end() || *it != head)
        return nullptr;
    return &entries_[static_cast<size_t>(it - heads_.begin())];
}

FILE* ExtractedFiles::open(size_t head, const SegmentInfo& record)
{
    Entry* e = find(head);
    if (e == nullptr || e->mode != Mode::None) {
        errno = EINVAL;
        return nullptr;
    }
    e->path = platform::toSystemPath(record.name);
    struct stat st {};
    const bool exists = lstat(e->path.c_str(), &st) == 0;
    int fd = -1;
    Mode mode = Mode::Replacing;
    if (record.status == '>' || !exists) {
        // Missing when compared: made new, and never over a file that
        // stands there now (one that could not be read, or one made since).
        if (exists) {
            errno = EEXIST;
            return nullptr;
        }
        mode = Mode::Created;
    } else if (S_ISLNK(st.st_mode)) {
        errno = ELOOP; // a link at the name is never followed
        return nullptr;
    } else if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    } else if (!S_ISREG(st.st_mode)) {
        // a device or FIFO cannot be renamed over: written as it stands
        fd = ::open(e->path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        mode = Mode::InPlace;
    }
    if (mode != Mode::InPlace) {
        // Beside its name, so that the final rename is atomic: the name
        // holds the old file, or nothing, until the new one is whole, and
        // a run cut short leaves at most this file, named after it and
        // saying what it is. (a name near the longest a folder takes lends
        // the start of it)
        e->temp = directoryPrefix(e->path) + "." + baseName(e->path).substr(0, 200) + ".tesk-partial.XXXXXX";
        fd = e->made.createFromPattern(e->temp);
        if (fd >= 0)
            fchmod(fd, mode == Mode::Replacing ? st.st_mode & 07777 : newFileMode());
    }
    if (fd < 0)
        return nullptr;
    e->mode = mode;
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        const int saved = errno;
        ::close(fd);
        removeUnfinished(*e);
        errno = saved;
    }
    return f;
}

std::string ExtractedFiles::writePath(size_t head) const
{
    const Entry* e = find(head);
    if (e == nullptr)
        return std::string();
    return e->mode == Mode::InPlace ? e->path : e->temp;
}

bool ExtractedFiles::opened(size_t head) const
{
    const Entry* e = find(head);
    return e != nullptr && e->mode != Mode::None;
}

void ExtractedFiles::markFailed(size_t head)
{
    if (Entry* e = find(head))
        e->failed.store(true);
}

bool ExtractedFiles::failed(size_t head) const
{
    const Entry* e = find(head);
    return e != nullptr && e->failed.load();
}

void ExtractedFiles::removeUnfinished(Entry& e)
{
    // only the very file this run made, should the name have changed hands
    e.made.remove();
    forget(e);
}

void ExtractedFiles::forget(Entry& e)
{
    e.made.keep();
    e.mode = Mode::None;
}

bool ExtractedFiles::settle(const SegmentList& records)
{
    bool ok = true;
    for (size_t k = 0; k < heads_.size(); ++k) {
        Entry& e = entries_[k];
        if (e.mode == Mode::None)
            continue;
        const std::string& name = records[heads_[k]].name;
        if (e.failed.load()) {
            ok = false;
            removeUnfinished(e);
            std::fprintf(stderr, "Incomplete, NOT extracted: %s\n", name.c_str());
            continue;
        }
        const bool placed = e.mode == Mode::Replacing  ? std::rename(e.temp.c_str(), e.path.c_str()) == 0
                            : e.mode == Mode::Created ? e.made.publishAs(e.path)
                                                      : true;
        if (!placed) {
            ok = false;
            printSystemError(name.c_str());
            e.made.remove();
        }
        forget(e);
    }
    if (!ok)
        settings.errorFlag = true;
    return ok;
}

} // namespace tesk
