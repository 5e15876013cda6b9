// The BNDM searchers: 32-bit masks (stand-alone and line form) and 64-bit
// masks (the driver's 64-byte table test).

#include "search/bndm_scan.h"

namespace vornax {

using namespace detail;

namespace {

template <typename Word>
int bndmCount(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    // A pattern longer than the text examines no window and reports nothing.
    if (m == 0 || m > n)
        return 0;
    int64_t hits = 0;
    uint32_t skips = 0;
    bndmScan<Word, false>(t, p, n, m, hits, skips);
    Search_Hits += hits;
    reportSkips(n, skips);
    return 0;
}

} // namespace

int BNDM_32(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return bndmCount<uint32_t>(t, p, n, m);
}

int BNDM_64(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    return bndmCount<uint64_t>(t, p, n, m);
}

const Byte* BNDM_32_line(const Byte* t, const Byte* p, uint32_t n, uint32_t m)
{
    if (m == 0 || m > n)
        return nullptr;
    int64_t unused = 0;
    uint32_t skips = 0;
    return bndmScan<uint32_t, true>(t, p, n, m, unused, skips);
}

} // namespace vornax
