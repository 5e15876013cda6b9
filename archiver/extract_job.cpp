#include "archiver/extract_job.h"

#include "archiver/errors.h"
#include "archiver/file_appender.h"
#include "archiver/file_routines.h"
#include "archiver/file_scan.h"
#include "archiver/front_streams.h"
#include "archiver/settings.h"

#include "format/compressor.h"
#include "format/decompressor.h"
#include "format/sha1.h"

#include "platform/file_position.h"
#include "platform/path_text.h"
#include "platform/same_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {
namespace {

bool endsInSeparator(const std::string& s)
{
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// The forms with an output file: x arc out and x arc out file.
bool hasOutputFile()
{
    const std::string out = settings.word(2);
    return !out.empty() && !endsInSeparator(out);
}

// Creates or replaces a file without following a link at its name.
FILE* createOutput(const std::string& name)
{
    const int fd = ::open(platform::toSystemPath(name).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr)
        ::close(fd);
    return f;
}

std::string slashesToBackslashes(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}


// One spelling for each place on disk: "." steps and empty steps ("./",
// ".\\", doubled separators) say nothing.
std::string placeOnDisk(const std::string& name)
{
    std::string place;
    size_t start = 0;
    while (start <= name.size()) {
        size_t stop = name.find_first_of("/\\", start);
        if (stop == std::string::npos)
            stop = name.size();
        const std::string step = name.substr(start, stop - start);
        if (!step.empty() && step != ".") {
            if (!place.empty())
                place += '\\';
            place += step;
        }
        start = stop + 1;
    }
    return place;
}

// Refuses a record with the rest of its file: continuation records follow
// their head.
void refuseFile(SegmentList& records, size_t head)
{
    records[head].refused = true;
    for (size_t i = head + 1; i < records.size() && records[i].name.empty(); ++i)
        records[i].refused = true;
}

// Writing the archive that the jobs read would destroy it, under any of
// its names.
void refuseTheArchive(SegmentList& records)
{
    const std::string archive = platform::toSystemPath(settings.archiveName);
    for (size_t i = 0; i < records.size(); ++i) {
        SegmentInfo& r = records[i];
        if (r.name.empty() || !shouldExtract(r) ||
            !platform::isSameFile(archive.c_str(), platform::toSystemPath(r.name).c_str()))
            continue;
        std::fprintf(stderr, "Output is the archive, NOT extracted: %s\n", r.name.c_str());
        refuseFile(records, i);
        settings.errorFlag = true;
    }
}

// Two jobs must never write one file. Of the records that lead to one file
// the last in archive order is extracted, as the later copy of a file
// added twice; an earlier record of another stored file is reported.
void refuseEarlierWriters(SegmentList& records, const std::vector<std::string>& storedNames)
{
    std::map<std::string, std::string> byPlace;              // place -> stored place
    std::map<std::pair<dev_t, ino_t>, std::string> byInode;  // files that exist
    for (size_t i = records.size(); i-- > 0;) {
        SegmentInfo& r = records[i];
        if (r.name.empty() || !shouldExtract(r))
            continue;
        const std::string place = placeOnDisk(r.name);
        const std::string stored = placeOnDisk(storedNames[i]);
        auto later = byPlace.find(place);
        struct stat st {};
        const bool exists = later == byPlace.end() && ::stat(platform::toSystemPath(r.name).c_str(), &st) == 0;
        if (exists) {
            // another spelling of a file that stands, a hard link say
            const auto same = byInode.find({st.st_dev, st.st_ino});
            if (same != byInode.end())
                later = byPlace.find(same->second);
        }
        if (later == byPlace.end()) {
            byPlace[place] = stored;
            if (exists)
                byInode[{st.st_dev, st.st_ino}] = place;
            continue;
        }
        if (later->second != stored) {
            std::fprintf(stderr, "Duplicate name, NOT extracted: %s\n", r.name.c_str());
            settings.errorFlag = true;
        }
        refuseFile(records, i);
    }
}

// A block begins at offset: its locator tag and magic, or the magic alone
// (-n). The file is left positioned at offset.
bool blockStartsHere(FILE* archive, int64_t offset)
{
    unsigned char start[16] = {};
    const size_t got = std::fread(start, 1, sizeof start, archive);
    if (!platform::seekFile(archive, offset))
        return false;
    const auto magicAt = [&](size_t at) {
        return got >= at + 3 && start[at] == 'k' && start[at + 1] == 'V' && start[at + 2] == 'n';
    };
    const size_t tag = sizeof libtesk::locatorTag;
    return magicAt(0) || (std::memcmp(start, libtesk::locatorTag, tag) == 0 && magicAt(tag));
}

} // namespace

bool isUnsafeName(const std::string& name)
{
    if (name.empty())
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return true; // absolute, or a UNC prefix
    // A drive prefix ("c:") is plain text: such a name stays inside the
    // destination.
    size_t start = 0;
    while (start <= name.size()) {
        size_t stop = name.find_first_of("/\\", start);
        if (stop == std::string::npos)
            stop = name.size();
        if (name.compare(start, stop - start, "..") == 0)
            return true;
        start = stop + 1;
    }
    return false;
}

bool shouldExtract(const SegmentInfo& record)
{
    if (record.refused)
        return false;
    switch (record.status) {
    case '>': return true;
    case '#':
    case '?': return settings.force || hasOutputFile();
    default: return false;
    }
}

void prepareExtraction(SegmentList& records, ExtractedFiles& files)
{
    const size_t words = settings.words.size();
    const std::string out = settings.word(2);
    std::vector<std::string> storedNames;
    for (const SegmentInfo& r : records)
        storedNames.push_back(r.name);
    // Names that come from the archive are checked; an output file the user
    // typed is the user's choice.
    for (SegmentInfo& r : records) {
        if (r.name.empty())
            continue;
        const std::string stored = r.name;
        if (words >= 4) {
            r.name = slashesToBackslashes(stored) == slashesToBackslashes(settings.word(3)) ? out : ".";
        } else if (words == 3 && endsInSeparator(out)) {
            const std::string base = baseName(stored);
            r.refused = base.empty() || base == "." || base == "..";
            r.name = out + base;
        } else if (words == 3) {
            // all contents form one file, named below
        } else {
            r.refused = isUnsafeName(stored);
        }
        // A file held back from what was asked for fails the run, as a
        // damaged one does; the others still extract.
        if (r.refused) {
            std::fprintf(stderr, "Unsafe name, NOT extracted: %s\n", stored.c_str());
            settings.errorFlag = true;
        }
    }
    if (words == 3 && !endsInSeparator(out)) {
        for (size_t i = 0; i < records.size(); ++i)
            records[i].name = i == 0 ? out : std::string();
    }
    for (SegmentInfo& r : records)
        r.name = slashesToBackslashes(r.name);
    for (size_t i = 0; i < records.size(); ++i)
        if (!records[i].name.empty() && !records[i].refused)
            compareWithFile(records, i, records.size(), 0);
    // Continuation records share their file's refusal.
    bool refused = false;
    for (SegmentInfo& r : records) {
        if (!r.name.empty())
            refused = r.refused;
        else
            r.refused = refused;
    }
    refuseTheArchive(records);
    refuseEarlierWriters(records, storedNames);
    for (const SegmentInfo& r : records) {
        if (r.name.empty() || r.refused || shouldExtract(r))
            continue;
        if (r.status == '=')
            std::fprintf(stderr, "Identical: %s\n", r.name.c_str());
        else if (!settings.force && r.status == '?')
            std::fprintf(stderr, "Cannot compare, NOT extracted: %s\n", r.name.c_str());
        else if (!settings.force && r.status == '#')
            std::fprintf(stderr, "Differs, NOT extracted: %s\n", r.name.c_str());
    }
    files.track(records);
}

void makeDirectories(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' && path[i] != '/')
            continue;
        const std::string dir = path.substr(0, i);
        if (dir.empty())
            continue;
        if (::mkdir(platform::toSystemPath(dir).c_str(), 0777) == 0 && settings.verbose)
            std::fprintf(stderr, "Created directory %s\n", dir.c_str());
    }
}

void extractJob(Job& job, const SegmentList& records, ExtractedFiles& files)
{
    FILE* archive = openFile(settings.archiveName, "rb");
    if (archive == nullptr) {
        printSystemError(settings.archiveName.c_str());
        raiseError("cannot read archive");
    }
    File in(archive);
    if (job.offset > 0 && !platform::seekFile(archive, job.offset))
        raiseError("cannot read archive");
    // A later piece of a file follows the block before it directly: bytes
    // the index passed over before it are a lost block (its locator tag
    // damaged), and the file would come out short with every digest right.
    if (records[job.first].name.empty() && !blockStartsHere(archive, job.offset))
        raiseError("block expected");
    libtesk::Decompressor decompressor;
    decompressor.setInput(&in);
    File out;
    std::string current = tempFileName(job.number);
    // the file whose bytes are being decoded: a job may begin inside one
    size_t head = fileHead(records, job.first);
    libtesk::Sha1 sha1;
    auto closeOutput = [&] {
        if (out.file != nullptr && !out.close()) {
            printSystemError(current.c_str());
            raiseError("cannot write file");
        }
    };
    try {
        for (size_t i = job.first; i < job.end; ++i) {
            const SegmentInfo& r = records[i];
            if (r.beginsBlock() && !decompressor.seekBlock(nullptr))
                raiseError("block expected");
            if (!decompressor.readSegmentName(nullptr))
                raiseError("segment expected");
            decompressor.readSegmentComment(nullptr);
            const bool extract = shouldExtract(r);
            if (i == job.first || !r.name.empty()) {
                closeOutput();
                if (!r.name.empty()) {
                    current = r.name;
                    head = i;
                }
                if (extract) {
                    if (!r.name.empty())
                        std::fprintf(stderr, "Extracting: %s\n", current.c_str());
                    makeDirectories(current);
                    out.file = r.name.empty() ? createOutput(current) : files.open(i, r);
                    if (out.file == nullptr) {
                        printSystemError(current.c_str());
                        raiseError("cannot create file");
                    }
                }
            }
            decompressor.setOutput(extract ? &out : nullptr);
            decompressor.setSha1(&sha1);
            decompressor.decompressBytes(-1);
            unsigned char trailer[21];
            decompressor.readSegmentTrailer(reinterpret_cast<char*>(trailer));
            const char* digest = sha1.digest();
            if (trailer[0] == 1 && std::memcmp(digest, trailer + 1, 20) != 0) {
                // the file's own name, also for a piece in the job's file
                std::fprintf(stderr, "CHECKSUM ERROR: %s\n", records[head].name.c_str());
                // reported, and the run must not end as a success
                settings.errorFlag = true;
            }
        }
        closeOutput();
    } catch (...) {
        files.markFailed(head); // its piece in this job is not whole
        throw;
    }
}

void joinExtractedPieces(const JobList& jobs, const SegmentList& records, ExtractedFiles& files)
{
    FileAppender appender;
    size_t target = records.size(); // the file the appender has open
    auto closeTarget = [&] {
        if (target != records.size() && !appender.closeTarget())
            files.markFailed(target);
    };
    for (const Job& job : jobs) {
        size_t i = job.first;
        while (i < job.end && !shouldExtract(records[i]))
            ++i;
        if (i == job.end || !records[i].name.empty())
            continue;
        // the job wrote a later piece of a file that an earlier job began
        const size_t head = fileHead(records, i);
        if (job.state != OK)
            files.markFailed(head);
        if (!files.opened(head) || files.failed(head)) {
            files.markFailed(head);
            continue;
        }
        if (head != target) {
            closeTarget();
            target = head;
        }
        const int failuresBefore = appender.failures();
        appender.append(files.writePath(head), tempFileName(job.number));
        if (appender.failures() != failuresBefore)
            files.markFailed(head);
    }
    closeTarget();
    files.settle(records);
}

} // namespace tesk
