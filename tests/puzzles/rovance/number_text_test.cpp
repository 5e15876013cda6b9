/*
 * Checks the exact text that the rovance number formatters write into a caller's buffer. The
 * grouped form has a fixed width with leading zeros, the trimmed form drops them, and the plain
 * forms take the base as an argument.
 */
#include "puzzles/rovance/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(NumberText, GroupedAlwaysFillsTwentySixCharacters)
{
    struct Case { uint64_t value; const char* text; };
    const Case cases[] = {
        {0, "00,000,000,000,000,000,000"},
        {497, "00,000,000,000,000,000,497"},
        {3578340111ull, "00,000,000,003,578,340,111"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) {
        // Twenty digits, the most a 64-bit value needs, and six commas make 26 characters; the
        // last place is for the terminating zero.
        char buffer[27];
        EXPECT_STREQ(rovance::format_grouped(c.value, buffer, 10), c.text);
    }
}

TEST(NumberText, TrimmedGroupingAndPlainForms)
{
    char buffer[27];
    EXPECT_STREQ(rovance::format_grouped_trimmed(0, buffer, 10), "0");
    EXPECT_STREQ(rovance::format_grouped_trimmed(999, buffer, 10), "999");
    EXPECT_STREQ(rovance::format_grouped_trimmed(1234, buffer, 10), "1,234");
    EXPECT_STREQ(rovance::format_grouped_trimmed(4464360629ull, buffer, 10), "4,464,360,629");
    EXPECT_STREQ(rovance::format_grouped_trimmed(UINT64_MAX, buffer, 10), "18,446,744,073,709,551,615");

    char text[72];
    EXPECT_STREQ(rovance::u64_to_text(255, text, 16, false), "ff");
    EXPECT_STREQ(rovance::u64_to_text(35, text, 36, false), "z");
    EXPECT_STREQ(rovance::u64_to_text(5, text, 2, false), "101");
    EXPECT_STREQ(rovance::signed_text(-5, text, 10), "-5");
    EXPECT_STREQ(rovance::signed_text(INT64_MIN, text, 10), "-9223372036854775808");
    // The minus sign belongs to base 10 here; base 16 shows the 64 bits of -1 as they are.
    EXPECT_STREQ(rovance::signed_text(-1, text, 16), "ffffffffffffffff");
    EXPECT_STREQ(rovance::unsigned_text(UINT64_MAX, text, 10), "18446744073709551615");
}

} // namespace
