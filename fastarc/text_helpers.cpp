/*
 * Computes the chunk checksum, turns numbers into text and edits or tests paths. The number
 * functions produce digits from the lowest up and then reverse them. The path tests ask the file
 * system anew at each call, while the strip functions only cut text and accept both slash and
 * backslash.
 */
#include "fastarc/text_helpers.h"

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

// The bytes 1 and 2 take a from 1 to 2 to 4 and b from 0 to 2 to 6, which gives 0x00060004.
uint32_t adler32(const uint8_t* bytes, uint32_t length)
{
    constexpr uint32_t kModulus = 65521;
    // 5550 bytes of 255 is the longest run whose sums cannot overflow 32 bits.
    constexpr uint32_t kRun = 5550;
    uint32_t a = 1;
    uint32_t b = 0;
    while (length > 0) {
        uint32_t run = length < kRun ? length : kRun;
        length -= run;
        // Sixteen bytes at a time: b gains 16 a plus the bytes weighted by
        // how many times each would have been added, which breaks the
        // byte-by-byte dependency chain. The sums stay those of the
        // definition, so the same reduction interval holds.
        for (; run >= 16; run -= 16, bytes += 16) {
            uint32_t sum = 0;
            uint32_t weighted = 0;
            for (uint32_t k = 0; k < 16; ++k) {
                sum += bytes[k];
                weighted += (16 - k) * bytes[k];
            }
            // b goes first because it needs a as it stood before these sixteen bytes.
            b += 16 * a + weighted;
            a += sum;
        }
        // Full runs come here as well: 5550 bytes leave 14 after 346 groups of sixteen.
        for (; run > 0; --run) {
            a += *bytes++;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

std::string format_thousands(int64_t value)
{
    const bool negative = value < 0;
    // Negating as unsigned also works for the lowest int64_t, whose magnitude its own type cannot
    // hold.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string reversed;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            reversed.push_back(',');
        reversed.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (negative)
        reversed.push_back('-');
    return std::string(reversed.rbegin(), reversed.rend());
}

// The longest text, "-2147483648", takes 11 characters and a terminator, which fills the 12 bytes.
char* int_to_text(int32_t value, char* buffer)
{
    char digits[12];
    int count = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = buffer;
    if (value < 0)
        *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return buffer;
}

std::string int_to_string(int32_t value)
{
    char buffer[12];
    return int_to_text(value, buffer);
}

std::string to_lower_string(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool file_exists(const std::string& path)
{
    // A file without read permission counts as absent here, and a folder that opens counts as
    // present.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

static bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

std::string strip_current_dir_prefix(const std::string& path)
{
    // Only one prefix goes: "././a" becomes "./a", and "../a" stays whole.
    if (path.size() >= 2 && path[0] == '.' && is_separator(path[1]))
        return path.substr(2);
    return path;
}

std::string strip_trailing_separator(const std::string& path)
{
    if (!path.empty() && is_separator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

bool is_directory(const std::string& path)
{
    // A bare drive such as "c:" gains a separator and "c:/" keeps its own. Other paths lose one,
    // so that lstat examines "link/" as the link itself and a link to a folder gives false.
    std::string query;
    if (path.size() == 2 && path[1] == ':')
        query = path + "\\";
    else if (path.size() == 3 && path[1] == ':' && is_separator(path[2]))
        query = path;
    else
        query = strip_trailing_separator(path);
    // The root itself loses its only character above; it is still a directory.
    if (query.empty() && !path.empty())
        query = path;
    struct stat st {};
    return lstat(query.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace tarvik
