#include "archiver/archive_index.h"

#include "archiver/front_streams.h"

#include "format/decompressor.h"

#include <cstdio>

namespace tesk {
namespace {

int64_t leadingSize(const std::string& comment)
{
    if (comment.empty() || comment[0] < '0' || comment[0] > '9')
        return -1;
    int64_t value = 0;
    for (char c : comment) {
        if (c < '0' || c > '9')
            break;
        if (value > (INT64_MAX - 9) / 10)
            return -1; // no real size has that many digits
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void printListingHeader(const std::string& archiveName)
{
    std::printf("Block MB      Size  Compressed Checksum  %s\n"
                "--------  --------  ---------- --------  -----\n",
                archiveName.c_str());
}

int readArchiveIndex(FILE* archive, bool list, SegmentList& records)
{
    FileCount in(archive);
    int64_t previous = 0;
    size_t printed = records.size();
    auto printPending = [&](size_t upTo) {
        if (!list)
            return;
        for (; printed < upTo; ++printed)
            records[printed].print(stdout);
    };
    int64_t lastFailure = -1;
    for (;;) {
        try {
            libtesk::Decompressor decompressor;
            decompressor.setInput(&in);
            double memory = 0;
            while (decompressor.seekBlock(&memory)) {
                SegmentInfo record;
                // a damaged header can claim any size; the column stays an int
                const double mb = memory / 1000000 + 1;
                record.blockMB = mb < 2147483647.0 ? static_cast<int>(mb) : 2147483647;
                StringWriter name;
                while (decompressor.readSegmentName(&name)) {
                    printPending(records.size());
                    record.name = name.text;
                    name.text.clear();
                    StringWriter comment;
                    decompressor.readSegmentComment(&comment);
                    record.size = leadingSize(comment.text);
                    decompressor.readSegmentTrailer(reinterpret_cast<char*>(record.checksum));
                    record.csize = in.count - previous;
                    previous = in.count;
                    records.push_back(record);
                    record = SegmentInfo();
                }
                if (!records.empty()) {
                    ++records.back().csize;
                    ++previous;
                }
            }
            break;
        } catch (const char* message) {
            if (in.readError != 0)
                break; // not damage: nothing further can be read
            std::fprintf(stderr, "%s: attempting to recover\n", message ? message : "");
            // Every error comes after a block was found, so each attempt
            // moves on; this guards the loop should one ever not.
            if (in.count == lastFailure)
                break;
            lastFailure = in.count;
        }
    }
    printPending(records.size());
    in.file = nullptr; // the caller owns the stream
    return in.readError;
}

} // namespace tesk
