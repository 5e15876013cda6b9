/*
 * Updates the archive on disk from the segment records and the temporary files of the jobs. For an
 * existing archive, planMoves turns the records into byte ranges, removeSegments slides those
 * ranges down in place and cuts the file, and appendJobFiles adds the new data at the end.
 * createArchive instead fills a separate file through appendJobFiles and renames it over the old
 * archive. jobFilesSize has to run before the append, which deletes the files it measures.
 */
#include "archiver/archive_rewrite.h"

#include "archiver/errors.h"
#include "archiver/file_appender.h"
#include "archiver/file_routines.h"
#include "archiver/settings.h"

#include "platform/created_file.h"
#include "platform/file_position.h"
#include "platform/path_text.h"
#include "platform/signal_cleanup.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tesk {
namespace {

int64_t sizeOfFile(const std::string& name)
{
    struct stat st {};
    if (::stat(platform::toSystemPath(name).c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

// Bytes from src up to, but not including, end go to dst. When eob is false, removal takes the end
// of the block with it, so a new end-of-block byte must follow the moved range.
struct Move {
    int64_t src, end, dst;
    bool eob;
};

// The walk over the records: which byte ranges move where, and where the
// archive ends afterwards.
std::vector<Move> planMoves(const SegmentList& records, size_t count, int64_t& src, int64_t& dst)
{
    // Take 100 bytes kept, 50 removed from the same block, then 80 kept that begin a block. The
    // first range stays at 0..100 and needs an end byte, so dst becomes 101; the removed record
    // takes src to 150; the last range goes from 150..230 to 101..181, and the archive ends at
    // 181.
    std::vector<Move> moves;
    src = dst = 0;
    for (size_t j = 0; j < count;) {
        if (isRemovedStatus(records[j].status)) {
            src += records[j].csize;
            ++j;
            continue;
        }
        int64_t end = src;
        size_t k = j;
        while (k < count && !isRemovedStatus(records[k].status))
            end += records[k++].csize;
        const bool eob = k == count || records[k].beginsBlock();
        moves.push_back({src, end, dst, eob});
        // Until something has been removed, src and dst agree and the range stays where it is.
        if (src <= dst)
            src = dst = end;
        else {
            dst += end - src;
            src = end;
        }
        if (!eob)
            ++dst;
        j = k;
    }
    return moves;
}

} // namespace

int64_t jobFilesSize(const JobList& jobs)
{
    int64_t total = 0;
    for (const Job& job : jobs) {
        const int64_t size = sizeOfFile(tempFileName(job.number));
        if (size > 0)
            total += size;
    }
    return total;
}

bool removeSegments(const SegmentList& records, size_t count, int64_t appendTotal)
{
    FILE* f = openFile(settings.archiveName, "r+b");
    if (f == nullptr)
        return true; // a new archive: nothing to remove
    const int64_t original = fileSize(f);
    int64_t src = 0, dst = 0;
    const std::vector<Move> moves = planMoves(records, count, src, dst);
    const bool removing = dst < src;
    // With nothing removed the old length stands, including any bytes past the last counted
    // record.
    const int64_t finalLength = removing ? dst : original;
    // Check before the first byte changes that the result will fit.
    if (!platform::reserveFileSpace(f, finalLength + appendTotal)) {
        printSystemError(settings.archiveName.c_str());
        // The attempt to reserve space may have lengthened the file, so the old length is put
        // back.
        platform::truncateFile(f, original);
        std::fclose(f);
        std::fprintf(stderr, "tesk error: no room to update %s\n", settings.archiveName.c_str());
        return false;
    }
    if (settings.verbose)
        std::fprintf(stderr, "Moving segments in %s\n", settings.archiveName.c_str());
    std::vector<char> buffer(65536);
    bool writeFailed = false;
    // From the first moved byte to the cut, the archive is valid only once
    // the step is over: an interrupt waits for it, and then finds a valid
    // archive without the new files.
    platform::SignalsHeld held;
    for (const Move& m : moves) {
        if (settings.verbose)
            std::fprintf(stderr, "%s moved %1.0f..%1.0f -> %1.0f..%1.0f eob=%d\n", settings.archiveName.c_str(),
                         static_cast<double>(m.src), static_cast<double>(m.end), static_cast<double>(m.dst),
                         static_cast<double>(m.dst + m.end - m.src), m.eob ? 1 : 0);
        int64_t from = m.src, to = m.dst;
        if (m.src > m.dst) {
            // Copying upwards in chunks works for overlapping ranges because to stays below from:
            // a write lands only on bytes already read. C also requires a seek when an update
            // stream switches between reading and writing.
            while (from < m.end) {
                const int want = static_cast<int>(std::min<int64_t>(m.end - from, 65536));
                int got = 0;
                if (fseek64(f, from))
                    got = static_cast<int>(std::fread(buffer.data(), 1, static_cast<size_t>(want), f));
                if (got != want) {
                    std::fprintf(stderr, "Error reading %d of %d bytes at %1.0f in %s\n", got, want,
                                 static_cast<double>(from), settings.archiveName.c_str());
                    std::exit(1);
                }
                if (!fseek64(f, to) || std::fwrite(buffer.data(), 1, static_cast<size_t>(want), f) != static_cast<size_t>(want))
                    writeFailed = true;
                from += want;
                to += want;
            }
        } else {
            // The range is already in place; only the position behind it is needed, for the end
            // byte.
            to = m.end;
        }
        if (!m.eob) {
            if (!fseek64(f, to) || std::fputc(255, f) == EOF)
                writeFailed = true;
        }
    }
    if (settings.verbose && removing)
        std::fprintf(stderr, "%s truncated %1.0f -> %1.0f\n", settings.archiveName.c_str(),
                     static_cast<double>(src), static_cast<double>(dst));
    if (!platform::truncateFile(f, finalLength))
        writeFailed = true;
    if (std::fclose(f) != 0)
        writeFailed = true;
    if (writeFailed) {
        printSystemError(settings.archiveName.c_str());
        std::fprintf(stderr, "tesk error: writing %s failed\n", settings.archiveName.c_str());
        std::exit(1); // the archive is partly rewritten: say so, never carry on
    }
    return true;
}

bool appendJobFiles(const std::string& target, const JobList& jobs, double& total)
{
    const int64_t before = sizeOfFile(target);
    FileAppender appender;
    total = 0;
    for (const Job& job : jobs)
        total += static_cast<double>(appender.append(target, tempFileName(job.number)));
    // The target is closed before the clean-up below cuts or removes it.
    const bool ok = appender.closeTarget() && !appender.failed();
    if (!ok && !jobs.empty()) {
        if (before < 0) {
            std::remove(platform::toSystemPath(target).c_str());
        } else if (FILE* f = openFile(target, "r+b")) {
            platform::truncateFile(f, before);
            std::fclose(f);
        }
    }
    return ok;
}

bool createArchive(const JobList& jobs)
{
    if (jobs.empty()) {
        deleteFile(settings.archiveName);
        std::fprintf(stderr, "-> 0, ");
        return true;
    }
    // Putting the temporary file in the archive's own directory lets rename replace the old
    // archive in one step, within one file system.
    std::string temp = platform::toSystemPath(settings.archiveName) + ".XXXXXX";
    // an interrupt must not leave the unfinished archive beside the old one
    platform::CreatedFile made;
    const int fd = made.createFromPattern(temp);
    if (fd < 0) {
        printSystemError(temp.c_str());
        return false;
    }
    ::close(fd);
    double total = 0;
    const bool ok = appendJobFiles(temp, jobs, total) && fileExists(temp);
    if (ok) {
        // keep the permissions a newly created archive would get
        const mode_t mask = umask(0);
        // umask can only be read by setting it, so the old mask is put back at once. A mask of 022
        // gives mode 0644.
        umask(mask);
        chmod(temp.c_str(), 0666 & ~mask);
    }
    if (!ok || std::rename(temp.c_str(), platform::toSystemPath(settings.archiveName).c_str()) != 0) {
        if (ok)
            printSystemError(settings.archiveName.c_str());
        made.remove();
        return false;
    }
    made.keep();
    std::fprintf(stderr, "-> %1.0f, ", total);
    return true;
}

} // namespace tesk
