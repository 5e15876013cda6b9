#include "archiver/extract_job.h"

#include "archiver/errors.h"
#include "archiver/file_appender.h"
#include "archiver/file_routines.h"
#include "archiver/file_scan.h"
#include "archiver/front_streams.h"
#include "archiver/settings.h"

#include "format/decompressor.h"
#include "format/sha1.h"

#include "platform/file_position.h"
#include "platform/path_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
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

} // namespace

bool isUnsafeName(const std::string& name)
{
    if (name.empty())
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return true; // absolute, or a UNC prefix
    if (name.size() >= 2 && name[1] == ':')
        return true; // a drive prefix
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

void prepareExtraction(SegmentList& records)
{
    const size_t words = settings.words.size();
    const std::string out = settings.word(2);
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
    // Two jobs must never write one file: the first record of a name wins.
    std::set<std::string> writers;
    refused = false;
    for (SegmentInfo& r : records) {
        if (!r.name.empty()) {
            refused = false;
            if (shouldExtract(r) && !writers.insert(r.name).second) {
                std::fprintf(stderr, "Duplicate name, NOT extracted: %s\n", r.name.c_str());
                refused = r.refused = true;
                settings.errorFlag = true;
            }
        } else if (refused) {
            r.refused = true;
        }
    }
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

void extractJob(Job& job, const SegmentList& records)
{
    FILE* archive = openFile(settings.archiveName, "rb");
    if (archive == nullptr) {
        printSystemError(settings.archiveName.c_str());
        raiseError("cannot read archive");
    }
    File in(archive);
    if (job.offset > 0 && !platform::seekFile(archive, job.offset))
        raiseError("cannot read archive");
    libtesk::Decompressor decompressor;
    decompressor.setInput(&in);
    File out;
    std::string current = tempFileName(job.number);
    libtesk::Sha1 sha1;
    auto closeOutput = [&] {
        if (out.file != nullptr && !out.close()) {
            printSystemError(current.c_str());
            raiseError("cannot write file");
        }
    };
    for (size_t i = job.first; i < job.end; ++i) {
        const SegmentInfo& r = records[i];
        if (r.beginsBlock() && !decompressor.seekBlock(nullptr))
            raiseError("block expected");
        if (!decompressor.readSegmentName(nullptr))
            raiseError("segment expected");
        decompressor.readSegmentComment(nullptr);
        const bool extract = shouldExtract(r);
        if (i == job.first || !r.name.empty()) {
            if (!r.name.empty())
                current = r.name;
            closeOutput();
            if (extract) {
                if (!r.name.empty())
                    std::fprintf(stderr, "Extracting: %s\n", current.c_str());
                makeDirectories(current);
                out.file = createOutput(current);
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
            std::fprintf(stderr, "CHECKSUM ERROR: %s\n", current.c_str());
            // reported, and the run must not end as a success
            settings.errorFlag = true;
        }
    }
    closeOutput();
}

void joinExtractedPieces(const JobList& jobs, const SegmentList& records)
{
    FileAppender appender;
    std::string last;
    for (const Job& job : jobs) {
        for (size_t i = job.first; i < job.end; ++i) {
            if (!shouldExtract(records[i]))
                continue;
            if (records[i].name.empty() && !last.empty())
                appender.append(last, tempFileName(job.number));
            break;
        }
        for (size_t i = job.end; i-- > job.first;) {
            if (shouldExtract(records[i]) && !records[i].name.empty()) {
                last = records[i].name;
                break;
            }
        }
    }
    if (!appender.closeTarget() || appender.failed()) {
        settings.errorFlag = true;
        std::fprintf(stderr, "tesk error: cannot complete extracted files\n");
    }
}

} // namespace tesk
