/*
 * Checks the byte helpers, number formatting, sorting and search routines against worked values or
 * against the standard library's strcmp, strstr and std::string::find. Bulk inputs come from
 * suite::pseudoRandomBytes, reduced to three or four letters so that shared prefixes, duplicates
 * and near misses are frequent. Two globals carry state across calls: BB_Order is set before the
 * sorts run, and Horspool_Pair_Hits is cleared before each count.
 */
#include "blocktext/bb_order.h"
#include "blocktext/byte_strings.h"
#include "blocktext/first_hit_search.h"
#include "blocktext/multikey_sort.h"
#include "blocktext/number_text.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace parvell;

namespace {
const uint8_t* u(const char* s)
{
    return reinterpret_cast<const uint8_t*>(s);
}
} // namespace

TEST(ByteStrings, ComparisonsCopiesAndSwaps)
{
    EXPECT_EQ(Compare_Strings(u("abc"), u("abc")), 0);
    EXPECT_LT(Compare_Strings(u("ab"), u("abc")), 0);
    // Bytes compare as unsigned and the result is their difference: 0xC8 is 200 and 'A' is 65,
    // giving 135. Signed chars would give -56 - 65, a negative result.
    EXPECT_EQ(Compare_Strings(u("\xC8"), u("A")), 200 - 65);
    EXPECT_EQ(Compare_Bytes(nullptr, nullptr, 0), 0);
    EXPECT_EQ(Compare_Bytes(u("abX"), u("abC"), 3), 'X' - 'C');
    EXPECT_EQ(Compare_Bytes(u("abX"), u("abC"), 2), 0);

    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Copy_Bytes(buf + 1, buf, 4), buf + 1);  // forward: spreads the first byte
    // Indexes 1 to 4 are written, each from the byte stored just before it, so the 1 travels up to
    // index 4 while 6, 7 and 8 stay.
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), (std::vector<uint8_t>{1, 1, 1, 1, 1, 6, 7, 8}));
    uint8_t a[3] = {1, 2, 3};
    uint8_t b[3] = {7, 8, 9};
    Swap_Bytes(a, b, 3);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(b[2], 3);
    // Swapping a range with itself must leave it as it was; a swap done by exclusive-or would zero
    // it. The 8 came from b in the previous swap.
    Swap_Bytes(a, a, 3);
    EXPECT_EQ(a[1], 8);
    const uint8_t* p[2] = {u("x"), u("y")};
    const uint8_t* q[2] = {u("z"), u("w")};
    Swap_Pointer_Ranges(p, q, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(p[1]), "w");
    EXPECT_STREQ(reinterpret_cast<const char*>(q[0]), "x");
}

TEST(NumberText, DigitsSignsAndTrimmedCommas)
{
    char buf[80];
    EXPECT_STREQ(Number_To_Commas_Trimmed(1234567, buf, 10), "1,234,567");
    // The text is right-aligned in the buffer and the result points at its first character, not at
    // buf. Nine characters from 17 and one character from 25 both end at 26, which is the width of
    // the largest 64-bit value: 20 digits and 6 commas.
    EXPECT_EQ(Number_To_Commas_Trimmed(1234567, buf, 10), buf + 17);
    EXPECT_STREQ(Number_To_Commas_Trimmed(7, buf, 10), "7");
    EXPECT_EQ(Number_To_Commas_Trimmed(7, buf, 10), buf + 25);
    EXPECT_STREQ(Number_To_Commas_Trimmed(0, buf, 10), "0");
    EXPECT_STREQ(Number_To_Commas_Trimmed(1000, buf, 10), "1,000");

    EXPECT_STREQ(Integer_To_Text(-5, buf, 10), "-5");
    // The magnitude of INT64_MIN does not fit in int64_t, so it has to be formed in unsigned
    // arithmetic.
    EXPECT_STREQ(Integer_To_Text(INT64_MIN, buf, 10), "-9223372036854775808");
    // A minus sign appears in base 10; in base 16 the same -1 is written as its 64-bit two's
    // complement pattern.
    EXPECT_STREQ(Integer_To_Text(-1, buf, 16), "ffffffffffffffff");
    EXPECT_STREQ(Integer_To_Text(35, buf, 36), "z");
    EXPECT_STREQ(Unsigned_To_Text(UINT64_MAX, buf, 10), "18446744073709551615");
    EXPECT_STREQ(Unsigned_To_Text(0, buf, 2), "0");
    Signed_To_Text(static_cast<uint64_t>(-42), buf, 10, true);
    EXPECT_STREQ(buf, "-42");
}

TEST(MultikeySort, OrdersShortTextsAsStrcmpDoes)
{
    // Texts of up to 6 bytes, each followed by zeros, so the final insertion
    // sort over BB_Order bytes sees whole texts.
    BB_Order = 7;
    for (uint32_t count : {0u, 1u, 19u, 20u, 31u, 500u}) {
        std::vector<std::string> texts;
        // Each text takes 8 bytes of noise: one for its length and up to six for its letters. The
        // extra byte keeps the request above zero when count is 0.
        std::string raw = suite::pseudoRandomBytes(count * 8 + 1, count);
        for (uint32_t i = 0; i < count; ++i) {
            std::string t;
            const size_t len = static_cast<uint8_t>(raw[i * 8]) % 7;
            for (size_t k = 0; k < len; ++k)
                t.push_back(static_cast<char>('a' + static_cast<uint8_t>(raw[i * 8 + 1 + k]) % 3));
            // The zeros keep a read of BB_Order bytes inside the string even when it starts at the
            // terminator: 6 + 7 = 13, and the string has at least 16 bytes.
            texts.push_back(t + std::string(16, '\0'));
        }
        // Pointers are taken only once texts has stopped growing, since a reallocation may move
        // the characters.
        std::vector<TextPointer> ptrs;
        for (const std::string& t : texts)
            ptrs.push_back(reinterpret_cast<TextPointer>(t.data()));
        Multikey_Sort(ptrs.data(), count);
        for (size_t i = 1; i < ptrs.size(); ++i)
            ASSERT_LE(strcmp(reinterpret_cast<const char*>(ptrs[i - 1]), reinterpret_cast<const char*>(ptrs[i])), 0)
                << count;
        // Sorted order reversed is the input that makes an insertion sort move the most.
        std::vector<TextPointer> by_strings(ptrs.rbegin(), ptrs.rend());
        Insertion_Sort_Strings(by_strings.data(), count, 0);
        // Contents are compared, not addresses, because equal texts may end up in a different
        // order.
        for (size_t i = 0; i < ptrs.size(); ++i)
            ASSERT_STREQ(reinterpret_cast<const char*>(by_strings[i]), reinterpret_cast<const char*>(ptrs[i]));
    }
    const char* texts[3] = {"b", "a", "c"};
    TextPointer a[3] = {u(texts[0]), u(texts[1]), u(texts[2])};
    EXPECT_EQ(Insertion_Sort_BB(a, 3, 0, 0), 0u);
    EXPECT_EQ(a[0], u(texts[0]));  // length 0: unchanged
    TextPointer x = u("m"), y = u("m"), z = u("a");
    // With equal keys several answers have the right value, so the address pins down which one is
    // chosen.
    EXPECT_EQ(Median_Of_Three(&x, &y, &z, 0), &x);  // first two equal
    TextPointer p = u("a"), q = u("c"), r = u("a");
    EXPECT_EQ(Median_Of_Three(&p, &q, &r, 0), &r);  // third equals one
    TextPointer l = u("a"), m = u("b"), h = u("c");
    EXPECT_EQ(Median_Of_Three(&h, &l, &m, 0), &m);
}

namespace {

using OffsetSearch = uint32_t (*)(const uint8_t*, const uint8_t*, uint32_t, uint32_t);
using AddressSearch = const uint8_t* (*)(const uint8_t*, const uint8_t*, uint32_t, uint32_t);

} // namespace

TEST(FirstHitSearch, EverySearchFindsTheFirstOccurrence)
{
    const std::pair<const char*, OffsetSearch> offset_searches[] = {
        {"Horspool_Find", Horspool_Find},
        {"Horspool_Find_First_Byte", Horspool_Find_First_Byte},
        {"Brute_Force_Find", Brute_Force_Find},
        {"Karp_Rabin_Find", Karp_Rabin_Find},
    };
    const std::pair<const char*, AddressSearch> address_searches[] = {
        {"Pair_Find", Pair_Find},
        {"Pair_Compare_Find", Pair_Compare_Find},
        {"Horspool_Pair_Find", Horspool_Pair_Find},
        {"Quadruplet_Find", Quadruplet_Find},
    };
    // 960 and 961 bytes take the pair and the table paths of the searches
    // that switch there.
    for (size_t n : {size_t{0}, size_t{5}, size_t{960}, size_t{961}, size_t{5000}}) {
        std::string text;
        const std::string noise = suite::pseudoRandomBytes(n, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i)
            text.push_back(static_cast<char>('a' + static_cast<uint8_t>(noise[i]) % 4));
        // The text holds only a to d, so neither pattern with "zz" can occur, while the long one
        // can agree with the text up to its last two bytes.
        std::vector<std::string> patterns = {"", "zz", "abcdabcdabcdabcdabcdabcdabcdabcdabcdzz"};
        // Samples come from the start, middle and end. Near the end substr cuts the sample short:
        // n = 5, m = 4, at = 2 gives 3 bytes. The expected hit is found afresh below, as a short
        // sample may also occur earlier.
        for (size_t m : {1, 2, 3, 4, 5, 9, 40})
            for (size_t at : {size_t{0}, n / 2, n > m ? n - m : 0})
                if (m <= n)
                    patterns.push_back(text.substr(at, m));
        // One byte longer than the text, so it can never occur; for n = 0 it is "a" sought in
        // nothing.
        patterns.push_back(text + "a");
        for (const std::string& pat : patterns) {
            const size_t want = text.find(pat);
            const auto* t = reinterpret_cast<const uint8_t*>(text.data());
            const auto* p = reinterpret_cast<const uint8_t*>(pat.data());
            const uint32_t tn = static_cast<uint32_t>(text.size());
            const uint32_t pm = static_cast<uint32_t>(pat.size());
            for (const auto& [name, search] : offset_searches)
                ASSERT_EQ(search(t, p, tn, pm), want == std::string::npos ? kNotFound : want)
                    << name << " n=" << n << " m=" << pm;
            for (const auto& [name, search] : address_searches)
                ASSERT_EQ(search(t, p, tn, pm), want == std::string::npos ? nullptr : t + want)
                    << name << " n=" << n << " m=" << pm;

            // An empty pattern matches at every position, so it is left out of the counting.
            if (!pat.empty()) {
                size_t occurrences = 0;
                // Stepping by one counts overlapping occurrences: "aaa" holds "aa" twice.
                for (size_t at = text.find(pat); at != std::string::npos; at = text.find(pat, at + 1))
                    ++occurrences;
                // The count is delivered through this global, as the call itself returns nullptr
                // even when there are hits.
                Horspool_Pair_Hits = 0;
                EXPECT_EQ(Horspool_Pair_Count(t, p, tn, pm), nullptr);
                EXPECT_EQ(Horspool_Pair_Hits, occurrences) << "n=" << n << " m=" << pm;
            }

            const char* ct = text.c_str();
            const char* cp = pat.c_str();
            const char* std_hit = strstr(ct, cp);
            EXPECT_EQ(reinterpret_cast<const char*>(Naive_Strstr(u(ct), u(cp))), std_hit);
            EXPECT_EQ(reinterpret_cast<const char*>(Old_Strstr(u(ct), u(cp))), std_hit);
        }
    }
    const uint8_t* some = u("text");
    EXPECT_EQ(Naive_Strstr(some, u("")), some);
}
