/*
 * Turns the files to add, or the archived segments to extract, into the record ranges that the
 * scheduler runs as jobs. For adding, planPieces comes first and appends one record per piece;
 * planCompressionJobs then cuts those new records where beginsBlock() holds. For extraction,
 * planExtractionJobs walks the archive's records and sums their csize to find where each block
 * starts. Both job planners number jobs by their place in the list.
 */
#include "archiver/job.h"

#include "archiver/errors.h"
#include "archiver/extract_job.h"
#include "archiver/file_routines.h"
#include "archiver/input_file.h"
#include "archiver/settings.h"

namespace tesk {

Job::Job(int n, int64_t off, size_t f, size_t e, const SegmentList& records)
    : number(n), first(f), end(e), offset(off)
{
    for (size_t i = f; i < e; ++i)
        total += static_cast<double>(records[i].size);
}

void Job::print(FILE* stream, const SegmentList& records) const
{
    // The state is the index, so the order must follow the values of JobState.
    static const char* const names[] = {"READY", "RUNNING", "FINISHED_ERR", "FINISHED", "ERR", "OK"};
    std::fprintf(stream, "Job %d: %1.0f", number, total);
    if (offset != 0)
        std::fprintf(stream, " +%1.0f", static_cast<double>(offset));
    std::fprintf(stream, " %s\n", state >= 0 && state <= 5 ? names[state] : "?");
    for (size_t i = first; i < end; ++i)
        records[i].print(stream);
}

void planPieces(const FileNameMap& map, SegmentList& records)
{
    bool firstPiece = true;
    for (const auto& [name, add] : map.names) {
        if (!add)
            continue;
        // A file asked for that cannot be read fails the command: an
        // archive without it must not pass for the one the user asked for.
        bool regular = false;
        FILE* file = openInput(name, regular);
        if (file == nullptr) {
            printSystemError(name.c_str());
            settings.errorFlag = true;
            continue;
        }
        platform::FileIdentity source;
        const int64_t size = regular && platform::identifyOpenFile(file, source) ? source.size : -1;
        if (size < 0) {
            if (regular)
                printSystemError(name.c_str());
            else
                std::fprintf(stderr, "%s: not a regular file\n", name.c_str());
            std::fclose(file);
            settings.errorFlag = true;
            continue;
        }
        std::fclose(file);
        const int64_t pieceLength = settings.blockSize > 0 ? settings.blockSize : size;
        // An empty file still gives one piece, of length 0.
        for (int64_t offset = 0; offset == 0 || offset < size; offset += pieceLength) {
            SegmentInfo piece;
            piece.csize = offset;
            // With blocks of 100 a file of 250 bytes gives pieces at 0, 100 and 200 with lengths
            // 100, 100 and 50.
            piece.size = std::min(pieceLength, size - offset);
            piece.name = name;
            piece.status = '<';
            piece.source = source;
            // A block size of 0 or more lets each piece begin a block; a negative one puts all
            // pieces of the call into the block begun by the first.
            piece.blockMB = (firstPiece || settings.blockSize >= 0) ? 0 : -1;
            firstPiece = false;
            records.push_back(piece);
            // An empty file without a positive block size has a piece length of 0; the offset
            // would stay 0 and the loop would not end.
            if (pieceLength <= 0)
                break;
        }
    }
}

void planCompressionJobs(const SegmentList& records, size_t firstNew, JobList& jobs)
{
    if (firstNew >= records.size())
        return;
    if (settings.threadCount == 1) {
        jobs.emplace_back(0, 0, firstNew, records.size(), records);
        return;
    }
    size_t start = firstNew;
    // Going one step past the last record closes the final block; the size test comes first so
    // that records[i] is not read there.
    for (size_t i = firstNew + 1; i <= records.size(); ++i) {
        if (i == records.size() || records[i].beginsBlock()) {
            jobs.emplace_back(static_cast<int>(jobs.size()), 0, start, i, records);
            start = i;
        }
    }
}

void planExtractionJobs(const SegmentList& records, JobList& jobs)
{
    int64_t offset = 0;
    for (size_t k = 0; k < records.size();) {
        size_t next = k + 1;
        while (next < records.size() && !records[next].beginsBlock())
            ++next;
        if (records[k].beginsBlock()) {
            // The value next stands for no wanted record found. If the block is [3, 7) and only
            // record 4 is wanted, the job is [3, 5).
            size_t last = next;
            for (size_t j = k; j < next; ++j)
                if (shouldExtract(records[j]))
                    last = j;
            if (last != next)
                jobs.emplace_back(static_cast<int>(jobs.size()), offset, k, last + 1, records);
        }
        // Skipped blocks count too, since offset is a position in the archive.
        for (size_t j = k; j < next; ++j)
            offset += records[j].csize;
        k = next;
    }
}

} // namespace tesk
