// The searchers that take lengths read nothing past the text's last byte or
// the pattern's: both end right at an unmapped page, with no slack, so a
// read beyond them is a crash rather than a silent pass.

#include "search/searchers.h"
#include "tests/search/naive_search.h"
#include "tests/search/searcher_registry.h"
#include "tests/search/skip_line_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using vornax::Byte;
using namespace vornax_test;

// Bytes that end where an inaccessible page begins.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        mapped_ = (bytes.size() + page - 1) / page * page + page;
        base_ = static_cast<Byte*>(mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        Byte* guard = base_ + mapped_ - page;
        if (mprotect(guard, page, PROT_NONE) != 0)
            throw std::runtime_error("mprotect failed");
        data_ = guard - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(base_, mapped_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const Byte* data() const { return data_; }

private:
    Byte* base_ = nullptr;
    Byte* data_ = nullptr;
    size_t mapped_ = 0;
};

std::string textOf(size_t n, uint32_t seed)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 4);
    return s;
}

struct GuardCase {
    std::string text, pattern;
};

std::vector<GuardCase> guardCases()
{
    std::vector<size_t> textLengths;
    for (size_t n = 0; n <= 20; ++n)
        textLengths.push_back(n);
    for (size_t n : {959u, 960u, 961u, 962u, 4093u, 4096u, 5001u})
        textLengths.push_back(n);
    const size_t patternLengths[] = {1, 2, 3, 4, 5, 10, 11, 16, 31, 32, 33, 63, 64, 65, 257, 258, 385, 386};
    std::vector<GuardCase> cases;
    for (size_t n : textLengths) {
        for (size_t m : patternLengths) {
            const std::string pattern = textOf(m, uint32_t(m));
            std::string text = textOf(n, uint32_t(n + 1));
            // The pattern also ends the text where it fits, so the last
            // window is a full candidate whose checks run to the last byte.
            if (m <= n)
                text.replace(n - m, m, pattern);
            cases.push_back({text, pattern});
        }
    }
    return cases;
}

TEST(GuardPage, CountingSearchersStayInsideTextAndPattern)
{
    SkipLineRecorder quiet;
    for (const GuardCase& c : guardCases()) {
        const GuardedBytes text(c.text), pattern(c.pattern);
        const int64_t expected = naiveCount(c.text, c.pattern);
        for (const NamedCounting& s : countingSearchers())
            EXPECT_EQ(countOnce(s.search, text.data(), uint32_t(c.text.size()), pattern.data(),
                                uint32_t(c.pattern.size())),
                      expected)
                << s.name << " n " << c.text.size() << " m " << c.pattern.size();
    }
}

TEST(GuardPage, LengthBoundFirstHitSearchersStayInsideTextAndPattern)
{
    SkipLineRecorder quiet;
    for (const GuardCase& c : guardCases()) {
        const GuardedBytes text(c.text), pattern(c.pattern);
        const auto n = uint32_t(c.text.size()), m = uint32_t(c.pattern.size());
        const int64_t expected = naiveFirst(c.text, c.pattern);
        for (const NamedFirstHit& s : firstHitSearchers()) {
            // The zero-terminated scans read on to a zero byte by design;
            // Tambrel_first and Tovin only on their short-text paths.
            const bool scansToZero =
                std::string(s.name) == "strstr_Microsoft" || std::string(s.name) == "strstr_GNU_C_Library" ||
                (std::string(s.name) == "Velantis_Tovin_8Triplet" && m >= 4) ||
                (std::string(s.name) == "Velantis_Quadruplet_7Tambrel_first" && m >= 4 && n <= 960);
            if (scansToZero || m < 1)
                continue;
            const Byte* found = s.search(text.data(), pattern.data(), n, m);
            EXPECT_EQ(found ? found - text.data() : -1, expected) << s.name << " n " << n << " m " << m;
        }
    }
}

TEST(GuardPage, ZeroTerminatedScansStopAtTheTextsZeroByte)
{
    // Their promise is the zero byte: with one as the text's last byte they
    // too stay inside.
    for (size_t n : {5u, 17u, 961u, 3000u}) {
        std::string text = textOf(n - 1, 99) + '\0';
        const std::string pattern = text.substr(std::min(n / 2, n - 5), 4);
        const GuardedBytes guarded(text);
        const int64_t expected = naiveFirst(std::string_view(text.data(), n - 1), pattern);
        const std::string zeroTerminated = pattern + '\0';
        for (auto search : {vornax::strstr_Microsoft, vornax::strstr_GNU_C_Library, vornax::Velantis_Tovin_8Triplet}) {
            const Byte* found = search(guarded.data(), reinterpret_cast<const Byte*>(zeroTerminated.c_str()),
                                       uint32_t(n - 1), 4);
            EXPECT_EQ(found ? found - guarded.data() : -1, expected) << n;
        }
        const std::string absent = "dddq";
        EXPECT_EQ(vornax::strstr_Microsoft(guarded.data(), reinterpret_cast<const Byte*>(absent.c_str()), 0, 4),
                  nullptr);
        EXPECT_EQ(vornax::Velantis_Tovin_8Triplet(guarded.data(), reinterpret_cast<const Byte*>(absent.c_str()),
                                                  uint32_t(n - 1), 4),
                  nullptr);
    }
}

} // namespace
