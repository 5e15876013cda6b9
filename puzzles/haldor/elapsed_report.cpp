/*
 * Puts a run's duration into words and prints it below the end time, with append giving each
 * number its matching plural ending.
 */
#include "puzzles/haldor/elapsed_report.h"

#include <cmath>

namespace haldor {

namespace {
const char* plural(int32_t value) { return value == 1 ? "" : "s"; }

void append(std::string& to, const char* format, int32_t value)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, value, plural(value));
    to += buffer;
}
} // namespace

std::string elapsed_text(int32_t seconds)
{
    std::string text;
    append(text, "Calculations took %d second%s.\n", seconds);
    const int32_t h = seconds / 3600;
    const int32_t m = (seconds % 3600) / 60;
    const int32_t r = seconds % 60;
    // 3725 seconds gives h = 1, m = 2, r = 5 and "Equals 1 hour, 2 minutes and 5 seconds."; a zero
    // part before the seconds is left out, so 3600 gives "Equals 1 hour, 0 seconds."
    if (h > 0 || m > 0) {
        text += "Equals ";
        if (h > 0)
            append(text, "%d hour%s, ", h);
        if (m > 0)
            append(text, "%d minute%s and ", m);
        append(text, "%d second%s.\n", r);
    }
    return text;
}

void report_elapsed(FILE* out, time_t start, time_t end)
{
    // The text from ctime ends with its own newline, so the format has none.
    fprintf(out, "End:\t %s", ctime(&end));
    const double difference = difftime(end, start);
    const int32_t seconds = std::isfinite(difference) ? static_cast<int32_t>(difference) : 0;
    fputs(elapsed_text(seconds).c_str(), out);
}

} // namespace haldor
