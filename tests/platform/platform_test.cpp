/*
 * Checks a millisecond clock that must follow wall time, and a number reader that stops at the
 * first character that is not a digit and clamps to the 32-bit range.
 */
#include "platform/decimal_arg.h"
#include "platform/runtime_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(RuntimeClock, CountsWallMillisecondsNotProcessorTime)
{
    const int32_t before = platform::runtimeClock();
    // Sleeping uses no processor time; a processor-time clock would not move.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const int32_t elapsed = platform::runtimeClock() - before;
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, 5000);
    EXPECT_GE(before, 0);
}

TEST(LeadingDecimal, ReadsLikeAtoiWithoutOverflow)
{
    struct Case { const char* text; int32_t value; };
    // 4294967298 is 2^32 + 2: cut to 32 bits it would read as 2, but clamping gives 2147483647.
    const Case cases[] = {
        {"8", 8}, {"2x", 2}, {"x", 0}, {"", 0}, {"  17", 17}, {"-3", -3}, {"+5", 5},
        {"0018", 18}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1}, {"4294967298", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::leadingDecimal(c.text), c.value) << '"' << c.text << '"';
    // A null pointer reads as 0, like empty text.
    EXPECT_EQ(platform::leadingDecimal(nullptr), 0);
}
