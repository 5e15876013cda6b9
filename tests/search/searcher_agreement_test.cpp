// Every searcher against the naive reference on the generated text: every
// table pattern, present and absent patterns of every length 1..70 and long
// ones up to the keyboard test's 2,019 bytes.

#include "search/corpus/pattern_tables.h"
#include "search/corpus/text_generator.h"
#include "search/driver/line_pass.h"
#include "search/driver/text_file.h"
#include "tests/search/naive_search.h"
#include "tests/search/reference_line_pass.h"
#include "tests/search/searcher_registry.h"
#include "tests/search/skip_line_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vornax::Byte;
using namespace vornax_test;

// The generated text as the driver holds it: carriage returns zeroed and
// zero slack after it.
class GeneratedTextTest : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture, which only read the two strings. The carriage
    // returns must be zeroed before buffer_ is copied from text_, or the references and the
    // searchers would work on different bytes.
    static void SetUpTestSuite()
    {
        text_ = new std::string(vornax::generateText(128 * 1024, 7).bytes);
        vornax::zeroCarriageReturns(reinterpret_cast<Byte*>(text_->data()), text_->size());
        buffer_ = new std::string(*text_ + std::string(vornax::kTextSlack, '\0'));
    }
    static void TearDownTestSuite()
    {
        delete text_;
        delete buffer_;
    }
    static const Byte* bytes() { return reinterpret_cast<const Byte*>(buffer_->data()); }
    // Leaves out the slack that bytes() has behind the text: a searcher may read there, but a hit
    // there would be wrong.
    static uint32_t length() { return uint32_t(text_->size()); }

    // Gives the same list on every call, since the seed is fixed and the text does not change. The
    // 81 lengths add three patterns each, 243 beside those of the tables: two cuts from the text
    // and one altered cut.
    static std::vector<std::string> patterns()
    {
        std::vector<std::string> out;
        auto add = [&](const char* const* table, size_t count) { out.insert(out.end(), table, table + count); };
        add(vornax::Dumbo_Patterns, vornax::kDumboRows * 2);
        add(vornax::Patterns_52, vornax::kPatterns52Count);
        add(vornax::Patterns_25, vornax::kPatterns25Count);
        add(vornax::Patterns_49, vornax::kPatterns49Count);
        uint32_t seed = 12345;
        // Advances the generator modulo 2^32, then drops the low eight bits, which repeat after
        // short periods in such a generator.
        auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
        std::vector<size_t> lengths;
        for (size_t m = 1; m <= 70; ++m)
            lengths.push_back(m);
        // 257 and 258 lie on either side of the change in the pair table's entries, which the
        // reference below models with its modulo.
        for (size_t m : {100, 255, 256, 257, 258, 259, 385, 386, 700, 1500, 2019})
            lengths.push_back(m);
        for (size_t m : lengths) {
            // The start is below size - m, so every cut has its full length.
            for (int i = 0; i < 2; ++i)
                out.push_back(text_->substr(next() % (text_->size() - m), m));
            // Mostly absent: a cut with one byte the text never holds.
            std::string absent = text_->substr(next() % (text_->size() - m), m);
            absent[next() % m] = '\x01';
            out.push_back(absent);
        }
        return out;
    }

    static std::string* text_;
    static std::string* buffer_;
};

std::string* GeneratedTextTest::text_ = nullptr;
std::string* GeneratedTextTest::buffer_ = nullptr;

TEST_F(GeneratedTextTest, CountingSearchersCountWhatTheReferenceCounts)
{
    for (const std::string& pattern : patterns()) {
        // The reference moves on by one byte after a hit, so overlapping occurrences count: "aa"
        // occurs twice in "aaa".
        const int64_t expected = naiveCount(*text_, pattern);
        for (const NamedCounting& searcher : countingSearchers()) {
            // BNDM_64 is built for the 49 test's patterns of at most 64 bytes
            // but the longer ones count right too.
            EXPECT_EQ(countOnce(searcher.search, bytes(), length(), reinterpret_cast<const Byte*>(pattern.data()),
                                uint32_t(pattern.size())),
                      expected)
                << searcher.name << " with a pattern of " << pattern.size() << " bytes: '" << pattern << "'";
        }
    }
}

// The windows the pair-table members examine, by the plain loop: the pair
// table's entries hold positions modulo 256 below 258 bytes, the shift is
// worked out case by case, then sharpened by the member's filter.
enum class Filter { None, ThreeBytes, FourBytes, EightByteHash };

// Returns how many windows a member should examine, which exposes a wrong shift that still finds
// every hit. It needs a pattern of at least 4 bytes and a text no shorter than the pattern,
// because n - m is unsigned.
uint32_t referencePairTableSkips(const std::string& text, const std::string& pattern, Filter filter)
{
    const auto* t = reinterpret_cast<const Byte*>(text.data());
    const auto* p = reinterpret_cast<const Byte*>(pattern.data());
    const auto n = uint32_t(text.size()), m = uint32_t(pattern.size());
    // At 257 bytes the default entry for an absent pair, 256, becomes 0 and looks like a pair at
    // position 0. The shift is then 255 instead of 256, and the count must reflect that.
    const uint32_t modulo = m < 258 ? 256 : 65536;
    uint32_t lastByte[256], nextByte[256];
    std::fill_n(lastByte, 256, m);
    std::fill_n(nextByte, 256, m + 1);
    std::vector<uint32_t> pairs(65536, (m - 1) % modulo);
    uint64_t masks[256] = {};
    // Later positions overwrite earlier ones, so each table keeps the rightmost occurrence.
    // lastByte and pairs stop before the pattern's last byte. In "abcab" the pair "ab" ends up
    // with position 3, not 0, and lastByte of 'b' is 3.
    for (uint32_t i = 0; i < m; ++i) {
        if (i + 1 < m) {
            lastByte[p[i]] = m - 1 - i;
            pairs[p[i] + 256u * p[i + 1]] = i % modulo;
        }
        nextByte[p[i]] = m - i;
        // Bit 0 stands for the pattern's last byte and higher bits for earlier ones, so shifting a
        // mask left by one lines it up with the byte before.
        if (m <= 64)
            masks[p[i]] |= uint64_t(1) << (m - 1 - i);
    }
    // Has to match the members' hash bit for bit: two strings that share one of the 2048 values
    // keep a window from being skipped, which changes the count.
    auto hash = [](const Byte* x) {
        uint32_t a, b;
        std::memcpy(&a, x, 4);
        std::memcpy(&b, x + 4, 4);
        const uint32_t v = (((a << 5) | (a >> 27)) ^ b ^ 2166136261u) * 709607u;
        return (v ^ (v >> 16)) & 2047u;
    };
    std::vector<bool> flags(2048);
    for (uint32_t i = 0; i + 8 <= m; ++i)
        flags[hash(p + i)] = true;
    uint32_t k = 0, skips = 0;
    // Stops before the last alignment, because the shift of a candidate reads t[k + m], which
    // would lie behind the text there.
    for (; k + 1 <= n - m; ++skips) {
        const uint32_t x = pairs[t[k + m - 2] + 256u * t[k + m - 1]];
        // A position of m - 2 means that the window ends like the pattern, and the larger of two
        // single-byte shifts applies. An absent pair allows m - 1, as its second byte may still
        // start a match. Otherwise the pair moves onto its rightmost place: in "abcab" the pair
        // "bc" is at 1 and gives 5 - 2 - 1 = 2.
        uint32_t shift = x == m - 2 ? std::max(lastByte[t[k + m - 1]], nextByte[t[k + m]]) : x == m - 1 ? m - 1 : m - 2 - x;
        const bool inside = x != m - 2 && x != m - 1;
        const Byte* end = t + k + m;
        // The masks come out as zero when the window's last three bytes occur nowhere in the
        // pattern. A match can then share at most two bytes with this window, hence m - 2.
        if (filter == Filter::ThreeBytes && inside && m <= 32 &&
            ((((uint32_t(masks[end[-1]]) << 1) & uint32_t(masks[end[-2]])) << 1) & uint32_t(masks[end[-3]])) == 0)
            shift = m - 2;
        // Same idea with four bytes, so three may overlap. The shift is set, not raised: for a
        // pair at position 0 it goes from m - 2 down to m - 3, and the reference has to follow
        // that.
        if (filter == Filter::FourBytes && inside && m <= 64 &&
            ((((((masks[end[-1]] << 1) & masks[end[-2]]) << 1) & masks[end[-3]]) << 1) & masks[end[-4]]) == 0)
            shift = m - 3;
        // Applies to candidate windows as well, but only where it lengthens the shift. A hash that
        // no 8 bytes of the pattern have rules those bytes out, so at most seven can overlap; a
        // collision merely keeps the shorter shift.
        if (filter == Filter::EightByteHash && m >= 11 && shift < m - 7 && !flags[hash(end - 8)])
            shift = m - 7;
        k += shift;
    }
    // Adds the last alignment, which the loop leaves out, if the shifts landed exactly on it.
    return skips + (k == n - m);
}

TEST_F(GeneratedTextTest, PairTableMembersExamineTheWindowsOfThePlainLoop)
{
    SkipLineRecorder recorder;
    const struct {
        const char* name;
        vornax::CountingSearcher search;
        Filter filter;
    } members[] = {
        {"Tambrel", vornax::Velantis_Quadruplet_7Tambrel, Filter::None},
        {"Veskar", vornax::Velantis_Quadruplet_7Veskar, Filter::ThreeBytes},
        {"Veskarx64", vornax::Velantis_Quadruplet_7Veskarx64, Filter::FourBytes},
        {"Quessarin", vornax::Velantis_Quadruplet_7Quessarin, Filter::EightByteHash},
        {"Quessarin_x64", vornax::Velantis_Quadruplet_7Quessarin_x64, Filter::EightByteHash},
    };
    for (const std::string& pattern : patterns()) {
        if (pattern.size() < 4)
            continue;
        const auto* p = reinterpret_cast<const Byte*>(pattern.data());
        const auto m = uint32_t(pattern.size());
        for (const auto& member : members) {
            // Empties the recorder, so that the single line expected afterwards can only come from
            // the search that follows.
            recorder.take();
            member.search(bytes(), p, length(), m);
            const auto lines = recorder.take();
            ASSERT_EQ(lines.size(), 1u) << member.name;
            EXPECT_EQ(lines[0].second, referencePairTableSkips(*text_, pattern, member.filter))
                << member.name << " with a pattern of " << m << " bytes";
        }
        // The first-hit form reports only a search that found nothing, and
        // from 11 bytes walks Tambrel's windows.
        if (m >= 11 && naiveFirst(*text_, pattern) < 0) {
            recorder.take();
            vornax::Velantis_Quadruplet_7Tambrel_first(bytes(), p, length(), m);
            const auto lines = recorder.take();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].second, referencePairTableSkips(*text_, pattern, Filter::None)) << m;
        }
    }
}

// The windows Two-Way examines, by the plain loop: every window, one by one.
uint32_t referenceTwoWaySkips(const std::string& text, const std::string& pattern)
{
    const auto* y = reinterpret_cast<const Byte*>(text.data());
    const auto* x = reinterpret_cast<const Byte*>(pattern.data());
    const auto n = int64_t(text.size()), m = int64_t(pattern.size());
    // Returns the index just before the maximal suffix, so -1 stands for the whole pattern, and
    // sets that suffix's period. Bytes compare as signed char, because for values from 128 up the
    // order decides where the pattern is split.
    auto maximalSuffix = [&](bool reversed, int64_t& period) {
        int64_t ms = -1, j = 0, k = 1;
        period = 1;
        while (j + k < m) {
            const auto a = static_cast<signed char>(x[j + k]), b = static_cast<signed char>(x[ms + k]);
            if (reversed ? a > b : a < b) {
                j += k;
                k = 1;
                period = j - ms;
            } else if (a == b) {
                if (k == period)
                    j += period, k = 1;
                else
                    ++k;
            } else {
                ms = j++;
                k = period = 1;
            }
        }
        return ms;
    };
    int64_t directPeriod, reversedPeriod;
    const int64_t direct = maximalSuffix(false, directPeriod), reversed = maximalSuffix(true, reversedPeriod);
    // The later of the two suffixes gives the split: the right part starts at ell + 1. For "abab"
    // the direct order gives 0 and the reversed one -1, so ell is 0 and the period 2.
    const int64_t ell = direct > reversed ? direct : reversed;
    int64_t per = direct > reversed ? directPeriod : reversedPeriod;
    uint32_t skips = 0;
    // If the left part repeats one period further on, the period holds for the whole pattern.
    // "abab" passes; "ab", with ell 0 and period 1, does not. A one-byte pattern has ell -1,
    // compares nothing and moves by 1 each time.
    if (std::memcmp(x, x + per, size_t(ell + 1)) == 0) {
        // After a match of the right part, memory marks the prefix that is known to fit at the
        // next window, so scanning resumes behind it. For "abab" it becomes 1 and the next scan
        // starts at 2. The left part is not compared, because the shift is the same whether it
        // fits or not.
        for (int64_t j = 0, memory = -1; j <= n - m; ++skips) {
            int64_t i = std::max(ell, memory) + 1;
            while (i < m && x[i] == y[i + j])
                ++i;
            if (i >= m)
                j += per, memory = m - per - 1;
            else
                j += i - ell, memory = -1;
        }
    } else {
        // Without a common period, the shift after a matching right part is one more than the
        // longer of the two parts.
        per = std::max(ell + 1, m - ell - 1) + 1;
        for (int64_t j = 0; j <= n - m; ++skips) {
            int64_t i = ell + 1;
            while (i < m && x[i] == y[i + j])
                ++i;
            j += i >= m ? per : i - ell;
        }
    }
    return skips;
}

TEST_F(GeneratedTextTest, TwoWayExaminesTheWindowsOfThePlainLoop)
{
    SkipLineRecorder recorder;
    for (const std::string& pattern : patterns()) {
        recorder.take();
        vornax::Two_Way(bytes(), reinterpret_cast<const Byte*>(pattern.data()), length(), uint32_t(pattern.size()));
        const auto lines = recorder.take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].second, referenceTwoWaySkips(*text_, pattern)) << pattern.size() << " '" << pattern << "'";
    }
}

TEST_F(GeneratedTextTest, WholeTextFirstHitFormsFindTheLeftmostOccurrence)
{
    for (const std::string& pattern : patterns()) {
        const int64_t expected = naiveFirst(*text_, pattern);
        const auto* p = reinterpret_cast<const Byte*>(pattern.data());
        for (auto search : {vornax::Velantis_Quadruplet_6pp, vornax::Velantis_Quadruplet_7Tambrel_first}) {
            const Byte* found = search(bytes(), p, length(), uint32_t(pattern.size()));
            // A null result becomes -1, the reference's value for no occurrence, so hits and
            // misses share one comparison.
            EXPECT_EQ(found ? found - bytes() : -1, expected) << "pattern '" << pattern << "'";
        }
    }
}

TEST_F(GeneratedTextTest, LineSearchersAgreeLineByLine)
{
    // The line test's own patterns (2 to 19 bytes), pieces of lines and a few
    // longer ones for the long-line paths.
    std::vector<std::string> linePatterns(vornax::Dumbo_Patterns,
                                          vornax::Dumbo_Patterns + vornax::kDumboRows * 2);
    // A pattern with a zero would be cut short by the zero-terminated scans, and one with a line
    // feed could not occur inside a line.
    for (const std::string& p : patterns())
        if (p.size() >= 2 && p.size() <= 40 && p.find('\0') == std::string::npos &&
            p.find('\n') == std::string::npos)
            linePatterns.push_back(p);
    for (const std::string& pattern : linePatterns) {
        const vornax::LinePassCounts expected = referenceLinePass(*text_, pattern);
        for (const NamedFirstHit& searcher : firstHitSearchers()) {
            const vornax::LinePassCounts got =
                vornax::linePass(bytes(), int32_t(length()), reinterpret_cast<const Byte*>(pattern.c_str()),
                                 uint32_t(pattern.size()), searcher.search);
            EXPECT_EQ(got.lines, expected.lines) << searcher.name << " '" << pattern << "'";
            EXPECT_EQ(got.hits, expected.hits) << searcher.name << " '" << pattern << "'";
            // The bytes walked add up the offsets of the hits, so a searcher that returns a later
            // occurrence in a line shows up here although its hit count is right.
            EXPECT_EQ(got.walked, expected.walked) << searcher.name << " '" << pattern << "'";
        }
    }
}

} // namespace
