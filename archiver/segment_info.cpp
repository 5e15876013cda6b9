/*
 * Prints one record as a line of a listing, with blanks of the same width where the block memory
 * or the checksum is absent, so that the columns stay aligned.
 */
#include "archiver/segment_info.h"

namespace tesk {

void SegmentInfo::print(FILE* stream) const
{
    if (blockMB >= 0)
        std::fprintf(stream, "%6d", blockMB);
    else
        std::fprintf(stream, "      ");
    std::fprintf(stream, "%12.0f%12.0f ", static_cast<double>(size), static_cast<double>(csize));
    // Eight hex digits show the first four bytes of the SHA-1.
    if (checksum[0] == 1)
        for (int i = 1; i <= 4; ++i)
            std::fprintf(stream, "%02x", checksum[i]);
    else
        std::fprintf(stream, "        ");
    std::fprintf(stream, " %c%s\n", status, name.c_str());
}

} // namespace tesk
