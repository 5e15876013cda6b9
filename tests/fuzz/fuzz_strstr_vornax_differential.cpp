// Every searcher against the naive reference on fuzzed text and pattern.
// Input: two control bytes, then the bytes that give pattern and text.

#include "search/search_counters.h"
#include "search/searchers.h"
#include "tests/search/naive_search.h"
#include "tests/search/searcher_registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using vornax::Byte;
using namespace vornax_test;

// Exactly sized heap copies, so a read one byte past either is caught.
std::unique_ptr<Byte[]> exactCopy(const std::string& s)
{
    std::unique_ptr<Byte[]> copy(new Byte[s.size() ? s.size() : 1]);
    std::memcpy(copy.get(), s.data(), s.size());
    return copy;
}

void check(bool ok, const char* name)
{
    if (!ok) {
        std::fprintf(stderr, "%s disagrees with the reference\n", name);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t control = data[0];
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    // Pattern lengths cover the short paths, the 32- and 64-bit masks and
    // the wide pair table.
    size_t m = (control & 0x80) ? 1 + (data[1] * 3u) % 400 : 1 + data[1] % 70;
    if (m > body.size())
        m = body.size();
    std::string pattern = body.substr(0, m);
    std::string text = body.substr(m);
    // Tiling takes small inputs onto the table paths (961 bytes and more).
    if ((control & 1) && !text.empty())
        while (text.size() < 1200)
            text += text;
    // A pattern cut from the text, so that hits are common.
    if ((control & 2) && text.size() >= m && m > 0)
        pattern = text.substr((data[1] * 131u) % (text.size() - m + 1), m);
    if (pattern.empty())
        return 0;

    const auto t = exactCopy(text);
    const auto p = exactCopy(pattern);
    const auto n = uint32_t(text.size()), pm = uint32_t(pattern.size());
    const int64_t expectedCount = naiveCount(text, pattern);
    for (const NamedCounting& s : countingSearchers())
        check(countOnce(s.search, t.get(), n, p.get(), pm) == expectedCount, s.name);

    const int64_t expectedFirst = naiveFirst(text, pattern);
    for (const NamedFirstHit& s : firstHitSearchers()) {
        if (s.zeroTerminated)
            continue;
        const Byte* found = s.search(t.get(), p.get(), n, pm);
        check((found ? found - t.get() : -1) == expectedFirst, s.name);
    }

    // The zero-terminated scans: the text up to its first zero, then a zero;
    // a pattern without zero bytes.
    std::string cText = std::string(text.c_str()) + '\0';
    std::string cPattern = pattern;
    for (char& c : cPattern)
        if (c == 0)
            c = 1;
    cPattern += '\0';
    const auto zt = exactCopy(cText);
    const auto zp = exactCopy(cPattern);
    const auto zn = uint32_t(cText.size() - 1);
    const int64_t expectedZero = naiveFirst(std::string_view(cText.data(), zn), std::string_view(cPattern.data(), pm));
    for (const NamedFirstHit& s : firstHitSearchers()) {
        if (!s.zeroTerminated)
            continue;
        const Byte* found = s.search(zt.get(), zp.get(), zn, pm);
        check((found ? found - zt.get() : -1) == expectedZero, s.name);
    }
    return 0;
}
