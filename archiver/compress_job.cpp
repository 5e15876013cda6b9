/*
 * Compresses one job's range of records into a temporary file, one segment per record, opening a
 * new block wherever a record begins one. The first record of a job must therefore begin a block.
 * Failures to create or close the file are raised as errors.
 */
#include "archiver/compress_job.h"

#include "archiver/builtin_models.h"
#include "archiver/errors.h"
#include "archiver/file_routines.h"
#include "archiver/file_to_compress.h"
#include "archiver/front_streams.h"
#include "archiver/settings.h"

#include "format/compressor.h"

#include <string>

namespace tesk {

// The 257 spare bytes matter near a power of two: a total of 16776959 equals 2^24 - 257 and gives
// 24, while 16776960 gives 25. A total of 0 gives 9.
int bwtSizeExponent(double total)
{
    for (int i = 0; i < 32; ++i)
        if (static_cast<double>((int64_t(1) << i) - 257) >= total)
            return i;
    return 32;
}

void compressJob(Job& job, const SegmentList& records, bool storeNames)
{
    const std::string tempName = tempFileName(job.number);
    FILE* f = tempName.empty() ? nullptr : openFile(tempName, "wb");
    if (f == nullptr) {
        printSystemError(tempName.c_str());
        raiseError("file creation failed");
    }
    FileCount out(f);
    libtesk::Compressor compressor;
    compressor.setOutput(&out);
    const bool bwt = settings.modelNumber == 1 || settings.modelNumber == 2;
    // The program follows 8 leading bytes. The stored length leaves out its own two bytes, so the
    // program's length is that length minus 6.
    const char* pcomp = settings.pcompHeader != nullptr ? settings.pcompHeader + 8 : nullptr;
    const int pcompLength = settings.pcompHeader != nullptr ? headerLength(settings.pcompHeader) - 6 : 0;
    std::string header;
    int64_t previous = -1;
    for (size_t i = job.first; i < job.end; ++i) {
        const SegmentInfo& piece = records[i];
        if (piece.beginsBlock()) {
            if (i != job.first)
                compressor.finishBlock();
            if (!settings.noTags)
                compressor.writeLocatorTag();
            if (bwt) {
                // The decoder sizes pcomp's memory from these bytes: they
                // must hold this block, so they follow the block's total
                // (which is the job's whenever a job is one block).
                double blockTotal = 0;
                for (size_t k = i; k < job.end && (k == i || !records[k].beginsBlock()); ++k)
                    blockTotal += static_cast<double>(records[k].size);
                // The header in settings serves the other blocks too, so a copy is patched.
                header.assign(settings.hcompHeader, headerLength(settings.hcompHeader) + 2);
                header[4] = header[5] = static_cast<char>(bwtSizeExponent(blockTotal));
                compressor.beginBlock(header.data());
            } else {
                compressor.beginBlock(settings.hcompHeader);
            }
        }
        FileToCompress input(piece.name, piece.csize, piece.size, job.number, piece.source);
        compressor.setInput(&input);
        const std::string comment = intToString(piece.size);
        // Only a piece with csize 0 can carry the file name; the others pass null. The comment is
        // the size in decimal, which readArchiveIndex reads back; with noTags it finds none and
        // records -1.
        compressor.beginSegment(piece.csize == 0 && storeNames ? piece.name.c_str() : nullptr,
                                settings.noTags ? nullptr : comment.c_str());
        // The post-processing program goes out once per block, inside its first segment and ahead
        // of the data.
        if (piece.beginsBlock())
            compressor.writePostHeader(pcomp, pcomp != nullptr ? pcompLength : 0);
        compressor.compressBytes(-1);
        compressor.finishSegment(settings.noTags ? nullptr : reinterpret_cast<const char*>(input.digest));
        const int64_t written = out.count - previous;
        // The tiny addend keeps an empty piece from dividing by zero.
        std::fprintf(stderr, "Compressed: %s %1.0f -> %1.0f (%1.4f bpc)\n", piece.name.c_str(),
                     static_cast<double>(input.size), static_cast<double>(written),
                     written * 8.0 / (static_cast<double>(input.size) + 0.000001));
        previous = out.count;
        if (out.failed())
            break;
    }
    compressor.finishBlock();
    if (!out.close()) {
        printSystemError(tempName.c_str());
        raiseError("cannot write temporary file");
    }
    if (job.number == 0 && settings.modelNumber == 0)
        compressor.encoder.predictor.printMemoryUtilization(0);
}

} // namespace tesk
